// Project files: load and save. The file format is not built yet; the menu items reach these
// entry points and nothing happens.
#include "project/project_file.h"

void Load() {}
void Save() {}
