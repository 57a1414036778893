// Programming one module over the USB-serial cable.
#pragma once

void Program(int module);
