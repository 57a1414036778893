// The editor's executable: everything lives in qobrista_core.
#include "app/panels.h"

int main(int argc, char** argv) { return App_Main(argc, argv); }
