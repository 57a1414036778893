// Project files: load and save.
#pragma once

void Load();
void Save();
