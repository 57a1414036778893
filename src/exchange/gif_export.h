// The animation as an animated GIF of the editor's own pictures.
#pragma once

#include <QByteArray>

#include <string>

// Frames first..first+count-1 at full brightness, each held for its hold field. The whole file,
// or an empty array and the reason in error.
QByteArray Export_Gif(int first, int count, std::string& error);
