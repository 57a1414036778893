// Canvases and bitmaps: drawing straight into the canvas image, batching of screen updates, and the
// LED lamp widget, which is drawn much like a canvas.
#include "platform/ui/ui_private.h"
#include "platform/ui/ui_qt.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QGroupBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QMoveEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace ui_private;

namespace ui_private {

std::deque<Bitmap>& Bitmaps() {
    static std::deque<Bitmap> bitmaps;
    return bitmaps;
}

} // namespace ui_private

void CanvasSurface::drawPendingPicture() {
    if (pendingPicture.isEmpty()) return;
    const QImage picture = ReadPicture(pendingPicture);
    pendingPicture.clear();
    if (!picture.isNull()) DrawPicture(image, picture);
}

namespace {

// Canvases are drawn and read through their surfaces, whether or not the widget exists yet.
inline int LookupCanvas(int panel, int control, CanvasSurface*& canvas) {
    Control* c = nullptr;
    bool built = false;
    int status = LookupState(panel, control, c, built);
    if (status != UI_OK) return status;
    if (c->kind != Kind::Canvas) return UI_ERR_ATTRIBUTE;
    canvas = c->canvas.get();
    canvas->drawPendingPicture();
    return UI_OK;
}

void MouseToCallback(int panel, int control, QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        DispatchCtrl(panel, control, EV_LEFT_CLICK, p.y(), p.x());
    else if (event->button() == Qt::RightButton)
        DispatchCtrl(panel, control, EV_RIGHT_CLICK, p.y(), p.x());
}

} // namespace

CanvasWidget::CanvasWidget(int panel, int control, CanvasSurface* surface, QWidget* parent)
    : QWidget(parent), surface_(surface), panel_(panel), control_(control) {
    // Every pixel comes from the image, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    surface_->widget = this;
    surface_->drawPendingPicture();
}

bool Led_Disc_Covers(double u, double v, int cell) {
    // In units of a 16-pixel cell: the disc about the centre (8, 8) with radius 6.05, within the
    // square 2..14, which at one device pixel per image pixel lights exactly the sheet's 12 lines.
    const double k = 16.0 / cell;
    const double x = u * k, y = v * k;
    if (x < 2 || x >= 14 || y < 2 || y >= 14) return false;
    return (x - 8) * (x - 8) + (y - 8) * (y - 8) <= 6.05 * 6.05;
}

namespace {

// Whether cell (left, top) of the image is a disc of its centre's colour over its corner's.
bool Is_Led_Cell(const QImage& image, int left, int top, int cell, QRgb& on, QRgb& off) {
    off = image.pixel(left, top);
    on = image.pixel(left + cell / 2, top + cell / 2);
    for (int y = 0; y < cell; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(top + y)) + left;
        for (int x = 0; x < cell; ++x)
            if ((line[x] & 0xffffffu) != ((Led_Disc_Covers(x + 0.5, y + 0.5, cell) ? on : off) & 0xffffffu)) return false;
    }
    return true;
}

// Draws cell (cx, cy) of image into shown at scale.
void Draw_Led_Cell(const QImage& image, QImage& shown, int cx, int cy, int cell, double scale) {
    const int left = cx * cell, top = cy * cell;
    const int x0 = static_cast<int>(std::lround(left * scale)), y0 = static_cast<int>(std::lround(top * scale));
    const int x1 = std::min(shown.width(), static_cast<int>(std::lround((left + cell) * scale)));
    const int y1 = std::min(shown.height(), static_cast<int>(std::lround((top + cell) * scale)));
    QRgb on = 0, off = 0;
    const bool disc = Is_Led_Cell(image, left, top, cell, on, off);
    for (int y = y0; y < y1; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(shown.scanLine(y));
        const double v = (y + 0.5) / scale - top;
        for (int x = x0; x < x1; ++x) {
            const double u = (x + 0.5) / scale - left;
            if (disc) {
                line[x] = Led_Disc_Covers(u, v, cell) ? on : off;
            } else {
                const int ix = std::clamp(left + static_cast<int>(u), 0, image.width() - 1);
                const int iy = std::clamp(top + static_cast<int>(v), 0, image.height() - 1);
                line[x] = image.pixel(ix, iy);
            }
        }
    }
}

// Brings surface's shown image up to date for the cells that changed since it was last drawn.
void Update_Shown(CanvasSurface& surface, double scale) {
    const int cell = surface.ledCell;
    const QSize size(static_cast<int>(std::ceil(surface.width * scale)), static_cast<int>(std::ceil(surface.height * scale)));
    if (surface.shownScale != scale || surface.shown.size() != size) {
        surface.shown = QImage(size, QImage::Format_RGB32);
        surface.shown.fill(Qt::black);
        surface.shownFrom = QImage();
        surface.shownScale = scale;
    }
    const bool all = surface.shownFrom.isNull();
    for (int cy = 0; cy * cell < surface.height; ++cy)
        for (int cx = 0; cx * cell < surface.width; ++cx) {
            const int left = cx * cell, top = cy * cell;
            if (left + cell > surface.width || top + cell > surface.height) continue;
            bool same = !all;
            for (int y = 0; same && y < cell; ++y)
                same = std::memcmp(surface.image.constScanLine(top + y) + 4 * left,
                                   surface.shownFrom.constScanLine(top + y) + 4 * left, 4 * static_cast<std::size_t>(cell)) == 0;
            if (!same) Draw_Led_Cell(surface.image, surface.shown, cx, cy, cell, scale);
        }
    surface.shownFrom = surface.image.copy();
}

} // namespace

QImage Led_Cells_At(const QImage& image, int cell, double scale) {
    if (cell <= 0 || scale <= 1.0) return image;
    CanvasSurface surface(image.size());
    surface.image = image.convertToFormat(QImage::Format_RGB32);
    surface.ledCell = cell;
    Update_Shown(surface, scale);
    return surface.shown;
}

void CanvasWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect r = event->rect();
    const int zoom = surface_->zoom;
    const double scale = zoom * devicePixelRatioF();
    if (surface_->ledCell > 0 && scale > 1.0) {
        // LEDs round at the screen's own resolution: the image drawn anew at zoom x device pixel
        // ratio, then shown one device pixel per pixel.
        Update_Shown(*surface_, scale);
        const double ratio = devicePixelRatioF();
        const QRectF source(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio);
        painter.drawImage(QRectF(r), surface_->shown, source);
    } else if (zoom == 1) {
        painter.drawImage(r.topLeft(), surface_->image, r);
    } else {
        // Each image pixel as a zoom x zoom square (no smoothing): the image pixels the area touches.
        const int left = r.left() / zoom, top = r.top() / zoom;
        const int right = std::min(surface_->width - 1, r.right() / zoom);
        const int bottom = std::min(surface_->height - 1, r.bottom() / zoom);
        const QRect source(QPoint(left, top), QPoint(right, bottom));
        painter.drawImage(QRect(left * zoom, top * zoom, source.width() * zoom, source.height() * zoom), surface_->image,
                          source);
    }
    // What is drawn over the image on screen only.
    if (surface_->leftRule) painter.fillRect(QRect(0, 0, 1, height()), QColor::fromRgb(surface_->leftRule));
    if (!surface_->texts.empty()) {
        QFont font = painter.font();
        font.setPixelSize(std::max(7, 8 * zoom));
        painter.setFont(font);
        const QFontMetrics fm(font);
        for (const UiCanvasText& t : surface_->texts) {
            const QString text = QString::fromStdString(t.text);
            const QRect box(t.x * zoom, t.y * zoom, fm.horizontalAdvance(text) + 2, fm.height());
            painter.fillRect(box, QColor(0, 0, 0, 170));
            painter.setPen(QColor(0xe8, 0xe8, 0xe8));
            painter.drawText(box.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
        }
    }
    if (cursorShown()) {
        // A ring round the cell, light over dark, to be seen on any LED colour.
        const QRectF cell = QRectF(cellRect(cursor_)).adjusted(1, 1, -1, -1);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(0, 0, 0), 3));
        painter.drawRect(cell);
        painter.setPen(QPen(QColor(255, 255, 0), 1));
        painter.drawRect(cell);
    }
    if (!surface_->mark.isEmpty()) {
        const QRect m(surface_->mark.x() * zoom, surface_->mark.y() * zoom, surface_->mark.width() * zoom,
                      surface_->mark.height() * zoom);
        painter.setPen(QPen(QColor::fromRgb(surface_->markColour), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(m).adjusted(1, 1, -1, -1));
    }
}

void CanvasWidget::mousePressEvent(QMouseEvent* event) {
    // The mouse takes over from the keyboard: the arrows shift the frame again, as they did.
    if (!clicking_ && cursorShown_) {
        cursorShown_ = false;
        update(cellRect(cursor_));
    }
    MouseToCallback(panel_, control_, event);
}

void CanvasWidget::enableCursor(const QString& cellText) {
    if (surface_->ledCell <= 0) return;
    cursorEnabled_ = true;
    cellText_ = cellText;
    // Tab reaches it as well as a click.
    setFocusPolicy(Qt::StrongFocus);
}

QString CanvasWidget::cursorText() const {
    return QString(cellText_).arg(cursor_.x() + 1).arg(cursor_.y() + 1);
}

QRect CanvasWidget::cellRect(QPoint cell) const {
    const int size = surface_->ledCell * surface_->zoom;
    return QRect(cell.x() * size, cell.y() * size, size, size);
}

void CanvasWidget::placeCursor(QPoint cell) {
    update(cellRect(cursor_));
    cursor_ = cell;
    update(cellRect(cursor_));
    Announce_Cursor(*this);
}

// One cell on; past the left or right edge onto the neighbouring canvas of cells beside it, when
// one is shown there. False when the cursor cannot go that way.
bool CanvasWidget::moveCursor(int dx, int dy) {
    const int columns = surface_->width / surface_->ledCell, rows = surface_->height / surface_->ledCell;
    const QPoint to = cursor_ + QPoint(dx, dy);
    if (to.y() < 0 || to.y() >= rows) return false;
    if (to.x() >= 0 && to.x() < columns) {
        placeCursor(to);
        return true;
    }
    Panel* p = FindPanel(panel_);
    Control* self = FindControl(p, control_);
    if (!self) return false;
    for (const auto& c : p->controls) {
        if (!c || c->kind != Kind::Canvas || !c->canvas || !c->canvas->widget || c.get() == self) continue;
        auto* other = static_cast<CanvasWidget*>(c->canvas->widget);
        if (!other->cursorEnabled_ || !other->isVisible() || c->base.top() != self->base.top()) continue;
        const bool beside = dx > 0 ? c->base.left() == self->base.right() + 1 : c->base.right() + 1 == self->base.left();
        if (!beside) continue;
        const int otherColumns = other->surface_->width / other->surface_->ledCell;
        other->cursor_ = QPoint(dx > 0 ? 0 : otherColumns - 1, std::min(to.y(), other->surface_->height / other->surface_->ledCell - 1));
        other->cursorShown_ = true;
        cursorShown_ = false;
        update(cellRect(cursor_));
        // Its focus-in shows the cursor there and tells the accessibility tree.
        other->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return false;
}

void CanvasWidget::clickAtCursor(Qt::MouseButton button) {
    // The events the mouse would send, through the application so that the pointer's position is
    // taken as the mouse's is: the callback cannot tell a key from a click.
    const QRect cell = cellRect(cursor_);
    const QPointF local = QPointF(cell.center()) + QPointF(0.5, 0.5);
    const QPointF global = mapToGlobal(local);
    clicking_ = true;
    QMouseEvent press(QEvent::MouseButtonPress, local, global, button, button, Qt::NoModifier);
    QApplication::sendEvent(this, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(this, &release);
    clicking_ = false;
}

namespace {
bool Cursor_Key(const QKeyEvent* key) {
    if (key->modifiers() & ~Qt::KeypadModifier) return false;
    switch (key->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Space:
    case Qt::Key_Delete:
        return true;
    default:
        return key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z;
    }
}
} // namespace

bool CanvasWidget::event(QEvent* event) {
    // While the cursor shows, its keys are its own, not the canvas's key shortcuts.
    if (event->type() == QEvent::ShortcutOverride && cursorShown() && Cursor_Key(static_cast<QKeyEvent*>(event))) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key < Qt::Key_A || key > Qt::Key_Z || Cursor_Key_Hook()) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void CanvasWidget::keyPressEvent(QKeyEvent* event) {
    if (!cursorShown() || !Cursor_Key(event)) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left: moveCursor(-1, 0); break;
    case Qt::Key_Right: moveCursor(1, 0); break;
    case Qt::Key_Up: moveCursor(0, -1); break;
    case Qt::Key_Down: moveCursor(0, 1); break;
    case Qt::Key_Space: clickAtCursor(Qt::LeftButton); break;
    case Qt::Key_Delete: clickAtCursor(Qt::RightButton); break;
    default: {
        auto hook = Cursor_Key_Hook();
        if (!hook || !hook(panel_, control_, 'A' + (event->key() - Qt::Key_A))) {
            QWidget::keyPressEvent(event);
            return;
        }
        AfterEvent();
        break;
    }
    }
    event->accept();
}

void CanvasWidget::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    if (!cursorEnabled_) return;
    // Reached by the keyboard: the cursor shows where it was left.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
        event->reason() == Qt::ShortcutFocusReason)
        cursorShown_ = true;
    else if (event->reason() == Qt::MouseFocusReason)
        cursorShown_ = false; // the press that gave the focus draws with the mouse
    if (cursorShown_) placeCursor(cursor_);
}

void CanvasWidget::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    if (cursorEnabled_) update(cellRect(cursor_));
}

// Qt keeps sending moves to the widget that took the press, wherever the pointer goes, so a drag
// that starts on one canvas is reported by it until the release.
void CanvasWidget::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & (Qt::LeftButton | Qt::RightButton)) {
        const QPoint p = event->position().toPoint();
        DispatchCtrl(panel_, control_, EV_MOUSE_DRAG, p.y(), p.x());
    }
}

void CanvasWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
        const QPoint p = event->position().toPoint();
        DispatchCtrl(panel_, control_, EV_MOUSE_RELEASE, p.y(), p.x());
    }
}

LedWidget::LedWidget(int panel, int control, QWidget* parent) : QWidget(parent), panel_(panel), control_(control) {
    // It paints its own background, so a new colour repaints the lamp alone and not whatever lies
    // beneath it (a group box would lay out and draw its frame and title again).
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// What the lamp stands on: the parent's background and the siblings below it (a group box's frame),
// drawn once into a picture of the lamp's size so that every later paint only copies it.
void LedWidget::takeBackdrop() {
    const qreal ratio = devicePixelRatioF();
    backdrop_ = QPixmap((QSizeF(size()) * ratio).toSize());
    backdrop_.setDevicePixelRatio(ratio);
    QWidget* parent = parentWidget();
    backdrop_.fill(parent ? parent->palette().color(parent->backgroundRole()) : palette().color(QPalette::Window));
    if (!parent) return;
    for (QObject* object : parent->children()) {
        if (object == this) break; // the children after this one lie above it
        auto* sibling = qobject_cast<QWidget*>(object);
        if (!sibling || sibling->isWindow() || !sibling->isVisible() || !sibling->geometry().intersects(geometry()))
            continue;
        const QRect beneath = sibling->geometry() & geometry();
        auto* group = qobject_cast<QGroupBox*>(sibling);
        if (group && DrawGroupBoxBeneath(*group, beneath)) continue;
        sibling->render(&backdrop_, beneath.topLeft() - pos(), QRegion(beneath.translated(-sibling->pos())),
                        QWidget::DrawChildren | (sibling->autoFillBackground() ? QWidget::DrawWindowBackground
                                                                               : QWidget::RenderFlags()));
    }
}

// A plain group box beneath the lamp, drawn the way it draws itself, straight from its style: a
// render of it would first send every widget of the window its pending move and resize events,
// hidden ones too, which at start-up costs more than the drawing. False for a box with more than a
// frame and a title (checkable, or with children of its own beneath), which is rendered instead.
bool LedWidget::DrawGroupBoxBeneath(const QGroupBox& group, const QRect& beneath) {
    if (group.isCheckable() || group.autoFillBackground() || group.graphicsEffect()) return false;
    for (const QObject* child : group.children())
        if (child->isWidgetType() && static_cast<const QWidget*>(child)->isVisible() &&
            static_cast<const QWidget*>(child)->geometry().intersects(beneath.translated(-group.pos())))
            return false;
    QStyleOptionGroupBox option;
    option.initFrom(&group);
    option.text = group.title();
    option.lineWidth = 1;
    option.midLineWidth = 0;
    option.textAlignment = Qt::Alignment(group.alignment());
    option.activeSubControls |= QStyle::SC_GroupBoxFrame;
    option.subControls = QStyle::SC_GroupBoxFrame;
    if (!option.text.isEmpty()) option.subControls |= QStyle::SC_GroupBoxLabel;
    option.features = group.isFlat() ? QStyleOptionFrame::Flat : QStyleOptionFrame::None;
    const int colour = group.style()->styleHint(QStyle::SH_GroupBox_TextLabelColor, &option, &group);
    option.textColor = QColor::fromRgba(static_cast<QRgb>(colour));
    QPainter painter(&backdrop_);
    painter.translate(group.pos() - pos());
    painter.setClipRect(beneath.translated(-group.pos()));
    group.style()->drawComplexControl(QStyle::CC_GroupBox, &option, &painter, &group);
    return true;
}

void LedWidget::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange ||
        event->type() == QEvent::EnabledChange)
        backdrop_ = QPixmap();
    QWidget::changeEvent(event);
}

void LedWidget::moveEvent(QMoveEvent* event) {
    backdrop_ = QPixmap();
    QWidget::moveEvent(event);
}

void LedWidget::resizeEvent(QResizeEvent* event) {
    backdrop_ = QPixmap();
    QWidget::resizeEvent(event);
}

void LedWidget::paintEvent(QPaintEvent* event) {
    if (backdrop_.isNull()) takeBackdrop();
    QPainter painter(this);
    const QRect r = event->rect();
    painter.drawPixmap(r, backdrop_, QRectF(QRectF(r).topLeft() * backdrop_.devicePixelRatio(),
                                            QSizeF(r.size()) * backdrop_.devicePixelRatio()));
    painter.setRenderHint(QPainter::Antialiasing);
    const int d = std::max(2, std::min(width(), height()) - 2);
    const QRect lamp(1, (height() - d) / 2, d, d);
    painter.setPen(QPen(palette().color(QPalette::Dark), 1));
    painter.setBrush(lit ? on : off);
    painter.drawEllipse(lamp);
    if (!text.isEmpty()) {
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        painter.drawText(QRect(lamp.right() + 6, 0, std::max(0, width() - lamp.right() - 6), height()),
                         Qt::AlignLeft | Qt::AlignVCenter, text);
    }
}

void LedWidget::mousePressEvent(QMouseEvent* event) { MouseToCallback(panel_, control_, event); }

int CanvasStartBatchDraw(int panel, int control) {
    CanvasSurface* canvas = nullptr;
    int status = LookupCanvas(panel, control, canvas);
    if (status != UI_OK) return status;
    canvas->beginBatch();
    return UI_OK;
}

int CanvasEndBatchDraw(int panel, int control) {
    CanvasSurface* canvas = nullptr;
    int status = LookupCanvas(panel, control, canvas);
    if (status != UI_OK) return status;
    canvas->endBatch();
    return UI_OK;
}

namespace {

// Copies the rows that differ; true when any did. Pixels that are already there need no copy and,
// more to the point, no repaint.
template <int Width> bool CopyRows(const uchar* s, qsizetype srcStride, uchar* d, qsizetype dstStride, int h) {
    bool changed = false;
    for (int row = 0; row < h; ++row, s += srcStride, d += dstStride) {
        if (std::memcmp(d, s, Width * 4) == 0) continue;
        std::memcpy(d, s, Width * 4);
        changed = true;
    }
    return changed;
}

bool CopyRows(const uchar* s, qsizetype srcStride, uchar* d, qsizetype dstStride, int h, std::size_t rowBytes) {
    bool changed = false;
    for (int row = 0; row < h; ++row, s += srcStride, d += dstStride) {
        if (std::memcmp(d, s, rowBytes) == 0) continue;
        std::memcpy(d, s, rowBytes);
        changed = true;
    }
    return changed;
}

} // namespace

namespace {

// A 1:1 copy of w x h pixels from (sx, sy) of a bitmap to (dx, dy) of a canvas, clipped first to the
// bitmap and then to the canvas, moving both corners together; the area that changed goes to the
// canvas's pending repaint (and, for anything but the tiles' own copies, forgets their memo there).
inline void CopyTile(CanvasSurface* canvas, const Bitmap& src, uchar* dstBits, qsizetype dstStride, int sx, int sy,
                     int dx, int dy, int w, int h, bool asTile = false) {
    if (sx < 0) { dx -= sx; w += sx; sx = 0; }
    if (sy < 0) { dy -= sy; h += sy; sy = 0; }
    if (dx < 0) { sx -= dx; w += dx; dx = 0; }
    if (dy < 0) { sy -= dy; h += dy; dy = 0; }
    w = std::min({w, src.width - sx, canvas->width - dx});
    h = std::min({h, src.height - sy, canvas->height - dy});
    if (w <= 0 || h <= 0) return;
    const qsizetype srcStride = src.stride;
    const uchar* s = src.bits + sy * srcStride + sx * 4;
    uchar* d = dstBits + dy * dstStride + dx * 4;
    // LED images (12 wide) and swatch cells (16 wide) get copies of a size known at compile time,
    // which the compiler turns into a few vector moves instead of a library call per row.
    bool changed;
    if (w == 12) changed = CopyRows<12>(s, srcStride, d, dstStride, h);
    else if (w == 16) changed = CopyRows<16>(s, srcStride, d, dstStride, h);
    else changed = CopyRows(s, srcStride, d, dstStride, h, static_cast<std::size_t>(w) * 4);
    if (!changed) return;
    if (asTile)
        canvas->repaint(QRect(dx, dy, w, h));
    else
        canvas->touched(QRect(dx, dy, w, h));
}

const Bitmap* LookupBitmap(int bitmap) {
    auto& bitmaps = Bitmaps();
    if (bitmap <= 0 || static_cast<std::size_t>(bitmap) > bitmaps.size()) return nullptr;
    return &bitmaps[static_cast<std::size_t>(bitmap - 1)];
}

// The new source copied to a tile that shows the old one, from the first row where they differ
// (the rows above are already right); false when they do not differ at all.
template <int Width>
bool CopyChangedRows(const uchar* was, qsizetype wasStride, const uchar* s, qsizetype srcStride, uchar* d,
                     qsizetype dstStride, int h) {
    int row = 0;
    for (; row < h && std::memcmp(was, s, Width * 4) == 0; ++row, was += wasStride, s += srcStride, d += dstStride) {
    }
    if (row == h) return false;
    for (; row < h; ++row, s += srcStride, d += dstStride) std::memcpy(d, s, Width * 4);
    return true;
}

bool CopyChangedRows(const uchar* was, qsizetype wasStride, const uchar* s, qsizetype srcStride, uchar* d,
                     qsizetype dstStride, int h, std::size_t rowBytes) {
    int row = 0;
    for (; row < h && std::memcmp(was, s, rowBytes) == 0; ++row, was += wasStride, s += srcStride, d += dstStride) {
    }
    if (row == h) return false;
    for (; row < h; ++row, s += srcStride, d += dstStride) std::memcpy(d, s, rowBytes);
    return true;
}

} // namespace

int CanvasDrawBitmap(int panel, int control, int bitmap, UiRect source, UiRect destination) {
    CanvasSurface* canvas = nullptr;
    int status = LookupCanvas(panel, control, canvas);
    if (status != UI_OK) return status;
    auto& bitmaps = Bitmaps();
    if (bitmap <= 0 || static_cast<std::size_t>(bitmap) > bitmaps.size()) return UI_ERR_BITMAP;
    const Bitmap& src = bitmaps[static_cast<std::size_t>(bitmap - 1)];
    QImage& dst = canvas->image;

    if (source.width == destination.width && source.height == destination.height) {
        uchar* bits = canvas->batchBits ? canvas->batchBits : dst.bits();
        const qsizetype stride = canvas->batchBits ? canvas->batchStride : dst.bytesPerLine();
        CopyTile(canvas, src, bits, stride, source.left, source.top, destination.left, destination.top, source.width,
                 source.height);
        return UI_OK;
    }

    if (source.width <= 0 || source.height <= 0 || destination.width <= 0 || destination.height <= 0)
        return UI_OK;
    const QRect srcRect(source.left, source.top, source.width, source.height);
    const QRect dstRect(destination.left, destination.top, destination.width, destination.height);
    const QRect drawn = dstRect & dst.rect();
    if (drawn.isEmpty()) return UI_OK;
    {
        QPainter painter(&dst);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(dstRect, src.image, srcRect);
    }
    canvas->touched(drawn);
    return UI_OK;
}

int CanvasDrawTiles(int panel, int control, int bitmap, UiPoint topLeft, int pitchX, int pitchY, int tileWidth,
                    int tileHeight, int columns, int rows, const UiPoint* sources) {
    CanvasSurface* canvas = nullptr;
    int status = LookupCanvas(panel, control, canvas);
    if (status != UI_OK) return status;
    const Bitmap* src = LookupBitmap(bitmap);
    if (!src) return UI_ERR_BITMAP;
    if (tileWidth <= 0 || tileHeight <= 0 || columns <= 0 || rows <= 0) return UI_OK;
    if (!sources) return UI_ERR_ATTRIBUTE;
    // One batch around the grid: the tiles that changed are repainted together, as in a batch of
    // single copies.
    canvas->beginBatch();
    uchar* bits = canvas->batchBits;
    const qsizetype stride = canvas->batchStride;

    // The memo serves a grid that lies wholly on the canvas, with tiles that do not overlap; it
    // starts unknown when the grid is another one.
    auto& memo = canvas->tiles;
    const QRect grid(topLeft.x, topLeft.y, pitchX, pitchY);
    const bool memoFits = pitchX >= tileWidth && pitchY >= tileHeight && topLeft.x >= 0 && topLeft.y >= 0 &&
                          topLeft.x + (columns - 1) * pitchX + tileWidth <= canvas->width &&
                          topLeft.y + (rows - 1) * pitchY + tileHeight <= canvas->height;
    if (!memoFits) {
        memo = CanvasSurface::TileMemo();
    } else if (memo.grid != grid || memo.tile != QSize(tileWidth, tileHeight) || memo.columns != columns ||
               memo.sources.size() != static_cast<std::size_t>(columns * rows)) {
        memo.grid = grid;
        memo.tile = QSize(tileWidth, tileHeight);
        memo.columns = columns;
        memo.sources.assign(static_cast<std::size_t>(columns * rows), CanvasSurface::TileSource());
    }

    int wasHandle = 0; // the bitmap a tile showed, looked up once for a run of tiles
    const Bitmap* was = nullptr;
    int left = canvas->width, top = canvas->height, right = 0, bottom = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const UiPoint& from = sources[r * columns + c];
            const int dx = topLeft.x + c * pitchX, dy = topLeft.y + r * pitchY;
            if (!memoFits) {
                CopyTile(canvas, *src, bits, stride, from.x, from.y, dx, dy, tileWidth, tileHeight, true);
                continue;
            }
            const bool whole = from.x >= 0 && from.y >= 0 && from.x + tileWidth <= src->width &&
                               from.y + tileHeight <= src->height;
            CanvasSurface::TileSource& known = memo.sources[static_cast<std::size_t>(r * columns + c)];
            if (known.bitmap == bitmap && known.x == from.x && known.y == from.y) continue; // already there
            if (known.bitmap == 0 || !whole) {
                CopyTile(canvas, *src, bits, stride, from.x, from.y, dx, dy, tileWidth, tileHeight, true);
            } else {
                if (known.bitmap != wasHandle) {
                    wasHandle = known.bitmap;
                    was = LookupBitmap(wasHandle);
                }
                const uchar* w = was->bits + known.y * was->stride + known.x * 4;
                const uchar* s = src->bits + from.y * src->stride + from.x * 4;
                uchar* d = bits + dy * stride + dx * 4;
                bool changed;
                if (tileWidth == 12)
                    changed = CopyChangedRows<12>(w, was->stride, s, src->stride, d, stride, tileHeight);
                else
                    changed = CopyChangedRows(w, was->stride, s, src->stride, d, stride, tileHeight,
                                              static_cast<std::size_t>(tileWidth) * 4);
                if (changed) {
                    // Bounds in plain integers, handed to the repaint once after the grid.
                    left = std::min(left, dx), top = std::min(top, dy);
                    right = std::max(right, dx + tileWidth), bottom = std::max(bottom, dy + tileHeight);
                }
            }
            // A tile clipped by the bitmap's edge shows only part of its source: compare it next time.
            known = whole ? CanvasSurface::TileSource{bitmap, from.x, from.y} : CanvasSurface::TileSource();
        }
    if (left < right) canvas->repaint(QRect(left, top, right - left, bottom - top));
    canvas->endBatch();
    return UI_OK;
}

int CanvasDrawLine(int panel, int control, UiPoint from, UiPoint to) {
    CanvasSurface* canvas = nullptr;
    int status = LookupCanvas(panel, control, canvas);
    if (status != UI_OK) return status;
    QImage& img = canvas->image;
    const int width = img.width(), height = img.height();
    const QRgb pen = canvas->pen;
    uchar* bits = img.bits();
    const qsizetype stride = img.bytesPerLine();
    auto row = [&](int y) { return reinterpret_cast<QRgb*>(bits + y * stride); };

    const QRect box = QRect(QPoint(std::min(from.x, to.x), std::min(from.y, to.y)),
                            QPoint(std::max(from.x, to.x), std::max(from.y, to.y))) &
                      img.rect();
    if (box.isEmpty()) return UI_OK;

    if (from.y == to.y) {
        // Horizontal runs are what LED discs are made of.
        QRgb* line = row(from.y);
        std::fill(line + box.left(), line + box.right() + 1, pen);
    } else if (from.x == to.x) {
        for (int y = box.top(); y <= box.bottom(); ++y) row(y)[from.x] = pen;
    } else {
        // Bresenham, every step including both end points; pixels off the image are skipped.
        int x = from.x, y = from.y;
        const int dx = std::abs(to.x - from.x), dy = -std::abs(to.y - from.y);
        const int stepX = from.x < to.x ? 1 : -1, stepY = from.y < to.y ? 1 : -1;
        int err = dx + dy;
        for (;;) {
            if (x >= 0 && x < width && y >= 0 && y < height) row(y)[x] = pen;
            if (x == to.x && y == to.y) break;
            const int e2 = 2 * err;
            if (e2 >= dy) { err += dy; x += stepX; }
            if (e2 <= dx) { err += dx; y += stepY; }
        }
    }
    canvas->touched(box);
    return UI_OK;
}

int CanvasFillRect(int panel, int control, UiRect rect, int colour) {
    CanvasSurface* canvas = nullptr;
    int status = LookupCanvas(panel, control, canvas);
    if (status != UI_OK) return status;
    QImage& img = canvas->image;
    const QRect box = QRect(rect.left, rect.top, rect.width, rect.height) & img.rect();
    if (box.isEmpty()) return UI_OK;
    const QRgb fill = 0xff000000u | static_cast<QRgb>(colour & 0xffffff);
    uchar* bits = canvas->batchDepth > 0 ? canvas->batchBits : img.bits();
    const qsizetype stride = canvas->batchDepth > 0 ? canvas->batchStride : img.bytesPerLine();
    for (int y = box.top(); y <= box.bottom(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(bits + y * stride);
        std::fill(line + box.left(), line + box.right() + 1, fill);
    }
    canvas->touched(box);
    return UI_OK;
}

int CanvasFillCells(int panel, int control, UiPoint topLeft, int cellWidth, int cellHeight, int columns, int rows,
                    const int* colours) {
    CanvasSurface* canvas = nullptr;
    int status = LookupCanvas(panel, control, canvas);
    if (status != UI_OK) return status;
    if (cellWidth <= 0 || cellHeight <= 0 || columns <= 0 || rows <= 0) return UI_OK;
    if (!colours) return UI_ERR_ATTRIBUTE;
    QImage& img = canvas->image;
    const QRect box =
        QRect(topLeft.x, topLeft.y, cellWidth * columns, cellHeight * rows) & img.rect();
    if (box.isEmpty()) return UI_OK;
    uchar* bits = canvas->batchDepth > 0 ? canvas->batchBits : img.bits();
    const qsizetype stride = canvas->batchDepth > 0 ? canvas->batchStride : img.bytesPerLine();
    // Each line of cells is made once, a run of cellWidth pixels per cell, and copied to its rows.
    const int firstColumn = (box.left() - topLeft.x) / cellWidth;
    const int lastColumn = (box.right() - topLeft.x) / cellWidth;
    for (int y = box.top(); y <= box.bottom();) {
        const int row = (y - topLeft.y) / cellHeight;
        const int rowEnd = std::min(box.bottom() + 1, topLeft.y + (row + 1) * cellHeight);
        const int* cells = colours + static_cast<std::ptrdiff_t>(row) * columns;
        QRgb* first = reinterpret_cast<QRgb*>(bits + y * stride);
        for (int c = firstColumn; c <= lastColumn; ++c) {
            const int from = std::max(box.left(), topLeft.x + c * cellWidth);
            const int to = std::min(box.right() + 1, topLeft.x + (c + 1) * cellWidth);
            std::fill(first + from, first + to, 0xff000000u | static_cast<QRgb>(cells[c] & 0xffffff));
        }
        for (int copy = y + 1; copy < rowEnd; ++copy)
            std::memcpy(bits + copy * stride + box.left() * 4, first + box.left(),
                        static_cast<std::size_t>(box.width()) * 4);
        y = rowEnd;
    }
    canvas->touched(box);
    return UI_OK;
}

int CanvasGetPixel(int panel, int control, UiPoint point, int* colour) {
    CanvasSurface* canvas = nullptr;
    int status = LookupCanvas(panel, control, canvas);
    if (status != UI_OK) return status;
    const QImage& img = canvas->image;
    if (point.x < 0 || point.y < 0 || point.x >= img.width() || point.y >= img.height()) return UI_ERR_ATTRIBUTE;
    const QRgb pixel = reinterpret_cast<const QRgb*>(img.constScanLine(point.y))[point.x];
    if (colour) *colour = FromQRgb(pixel);
    return UI_OK;
}

int GetCtrlBitmap(int panel, int control, int, int* bitmap) {
    Control* c = nullptr;
    bool built = false;
    int status = LookupState(panel, control, c, built);
    if (status != UI_OK) return status;
    // A canvas gives its image; any other control a picture of its widget, which needs the widget.
    if (c->kind != Kind::Canvas && !built && Lookup(panel, control, c) != UI_OK) return UI_ERR_CONTROL;
    QImage copy;
    if (c->kind == Kind::Canvas) {
        c->canvas->drawPendingPicture();
        copy = c->canvas->image.copy();
    } else if (c->input) {
        copy = c->input->grab().toImage().convertToFormat(QImage::Format_RGB32);
    } else {
        return UI_ERR_ATTRIBUTE;
    }
    auto& bitmaps = Bitmaps();
    bitmaps.emplace_back(std::move(copy));
    if (bitmap) *bitmap = static_cast<int>(bitmaps.size());
    return UI_OK;
}

// ---- Qt accessors ---------------------------------------------------------------------------------

int CanvasSetMark(int panel, int control, UiRect rect, int colour) {
    // Only the screen changes: the canvas's picture need not be read for it.
    Control* c = nullptr;
    bool built = false;
    if (const int status = LookupState(panel, control, c, built); status != UI_OK) return status;
    if (c->kind != Kind::Canvas) return UI_ERR_ATTRIBUTE;
    CanvasSurface* canvas = c->canvas.get();
    const QRect wanted = rect.width > 0 && rect.height > 0 ? QRect(rect.left, rect.top, rect.width, rect.height) : QRect();
    const QRgb rgb = ToQRgb(colour);
    if (wanted == canvas->mark && (wanted.isEmpty() || rgb == canvas->markColour)) return UI_OK;
    canvas->mark = wanted;
    canvas->markColour = rgb;
    if (canvas->widget) canvas->widget->update();
    return UI_OK;
}

int CanvasSetTexts(int panel, int control, const std::vector<UiCanvasText>& texts) {
    Control* c = nullptr;
    bool built = false;
    if (const int status = LookupState(panel, control, c, built); status != UI_OK) return status;
    if (c->kind != Kind::Canvas) return UI_ERR_ATTRIBUTE;
    CanvasSurface* canvas = c->canvas.get();
    auto same = [](const UiCanvasText& a, const UiCanvasText& b) { return a.x == b.x && a.y == b.y && a.text == b.text; };
    if (std::equal(texts.begin(), texts.end(), canvas->texts.begin(), canvas->texts.end(), same)) return UI_OK;
    canvas->texts = texts;
    if (canvas->widget) canvas->widget->update();
    return UI_OK;
}

std::vector<UiCanvasText> GetCanvasTexts(int panel, int control) {
    Control* c = nullptr;
    bool built = false;
    if (LookupState(panel, control, c, built) != UI_OK || c->kind != Kind::Canvas) return {};
    return c->canvas->texts;
}

bool GetCanvasMark(int panel, int control, UiRect& rect, int& colour) {
    CanvasSurface* canvas = nullptr;
    if (LookupCanvas(panel, control, canvas) != UI_OK || canvas->mark.isEmpty()) return false;
    rect = MakeRect(canvas->mark.top(), canvas->mark.left(), canvas->mark.height(), canvas->mark.width());
    colour = FromQRgb(canvas->markColour);
    return true;
}

const QImage* GetCanvasImage(int panel, int control) {
    CanvasSurface* canvas = nullptr;
    return LookupCanvas(panel, control, canvas) == UI_OK ? &canvas->image : nullptr;
}

const QImage* GetBitmapImage(int bitmap) {
    auto& bitmaps = Bitmaps();
    if (bitmap <= 0 || static_cast<std::size_t>(bitmap) > bitmaps.size()) return nullptr;
    return &bitmaps[static_cast<std::size_t>(bitmap - 1)].image;
}

int GetBitmapCount() { return static_cast<int>(Bitmaps().size()); }

int GetCanvasUpdateCount(int panel, int control) {
    CanvasSurface* canvas = nullptr;
    return LookupCanvas(panel, control, canvas) == UI_OK ? canvas->updateCalls : -1;
}

bool SetClipboardPicture(const QImage& picture) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard || picture.isNull()) return false;
    clipboard->setImage(picture);
    return true;
}

QImage ClipboardPicture() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return QImage();
    return clipboard->image();
}
