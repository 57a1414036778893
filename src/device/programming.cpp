// Programming one module over the USB-serial cable. The link and its protocol are not built yet;
// the program buttons reach this entry point and nothing happens.
#include "device/programming.h"

void Program(int) {}
