// File > Program all modules…: every module of the chain in one run, on the one cable (the user
// moves it and is asked before each module after the first) or on the ports Settings > Ports for
// modules… gave them, then a summary of every module.
#pragma once

void Program_All_Menu();
