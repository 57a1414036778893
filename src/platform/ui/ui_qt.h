// The Qt objects behind panels, controls, menu items and bitmaps, for tests that click real widgets
// and for front ends that need the widgets themselves. Editor code uses ui.h only.
#pragma once

class QAction;
class QImage;
class QMenuBar;
class QTimer;
class QWidget;

QWidget* GetPanelWidget(int panel);         // the panel's top-level window
QWidget* GetPanelClientWidget(int panel);   // the client area; control geometry is relative to it
QWidget* GetCtrlWidget(int panel, int control); // the widget a user clicks or types into
QMenuBar* GetPanelMenuBar(int panel);       // null when the panel has no menu bar
QAction* GetMenuItemAction(int panel, int item); // null for unknown ids and for menu titles
QTimer* GetPanelTimer(int panel, int control);
const QImage* GetCanvasImage(int panel, int control);
const QImage* GetBitmapImage(int bitmap);
int GetBitmapCount();                       // bitmaps made so far; they live until exit
// Screen updates a canvas has asked for so far (one per draw, one per outermost batch); -1 for
// anything that is not a canvas.
int GetCanvasUpdateCount(int panel, int control);
// Writes a canvas picture's pixels beside it already decoded (its name with ".pixels" added), so that
// loading a panel copies them instead of decoding the PNG; used only while they match the PNG's
// bytes. True on success. The build runs it on the resource pictures.
bool WriteDecodedPicture(const char* picture);
