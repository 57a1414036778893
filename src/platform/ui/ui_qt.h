// The Qt objects behind panels, controls, menu items and bitmaps, for tests that click real widgets
// and for front ends that need the widgets themselves. Editor code uses ui.h only.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/ui.h"

class QAction;
class QImage;
class QString;
class QMenuBar;
class QMenu;
class QMessageBox;
class QStatusBar;
class QScrollArea;
class QStatusBar;
class QTimer;
class QWidget;

QWidget* GetPanelWidget(int panel);         // the panel's top-level window
QWidget* GetPanelClientWidget(int panel);   // the client area; control geometry is relative to it,
                                            // or to the scroll region's content for controls in it
QWidget* GetCtrlWidget(int panel, int control); // the widget a user clicks or types into
QMenuBar* GetPanelMenuBar(int panel);       // null when the panel has no menu bar
QScrollArea* GetPanelScrollArea(int panel); // the scroll region's viewport; null when there is none
// The panel's status bar, a plain QStatusBar below its controls, made when first asked for (the
// window grows by its height); others may add their own widgets and messages to it.
QStatusBar* GetPanelStatusBar(int panel);
QAction* GetMenuItemAction(int panel, int item); // null for unknown ids and for menu titles
QMenu* GetSubmenu(int panel, int item);      // the submenu of a menu item with items of its own, or null
// The window a Markdown file is shown in by ShowDocumentWindow, or null before it is first shown.
QWidget* GetDocumentWindow(const char* fileName);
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
// Where an installed tree keeps the decoded pictures: their bytes are in the machine's byte order,
// so they lie with the architecture's own data (lib/<triplet>/qobrista beside the bin folder), not
// beside the PNGs in share/qobrista. Found from the executable, so the installed tree can move.
std::string DecodedPictureFolder();
// The system clipboard's picture: put one there (true when it took it), or the one it holds (a
// null image when it holds none).
bool SetClipboardPicture(const QImage& picture);
QImage ClipboardPicture();

// What a canvas whose image is a grid of LED cells (cell x cell pixels, each a disc over the
// background, as "led_cells" says) shows at scale device pixels per image pixel: every cell that is
// such a disc drawn round at that scale (a disc of radius 6.05/16 of the cell about its centre,
// within its middle 12/16), every other cell scaled nearest-neighbour. At scale 1 it is the image.
QImage Led_Cells_At(const QImage& image, int cell, double scale);
// Whether the device pixel centre (u, v), in image pixels of one cell of size cell, lies in the LED
// disc: at scale 1 this gives the 12-line LED image of the sheet exactly.
bool Led_Disc_Covers(double u, double v, int cell);
// The frame CanvasSetMark put over a canvas (empty for none).
bool GetCanvasMark(int panel, int control, UiRect& rect, int& colour);
// The texts CanvasSetTexts put over a canvas.
std::vector<UiCanvasText> GetCanvasTexts(int panel, int control);

// The message box the default pop-up handler shows (and runs) for MessagePopup (warning false) and
// WarningPopup (true); the caller owns it.
QMessageBox* MakeMessageBox(bool warning, const std::string& title, const std::string& text, QWidget* parent);

// The bytes that name the file the Qt file dialog chose; false when the dialog's text cannot
// stand for the file: Qt shows a name that is not UTF-8 with U+FFFD in place of the bad
// bytes, and that text names another file, or none. A new name typed for a save stays allowed.
bool DialogPathBytes(const QString& chosen, bool save, std::string& bytes);
// What the file dialog says, instead of opening another file, for such a name.
constexpr const char* NOT_UTF8_MESSAGE = "This file name is not valid UTF-8";
