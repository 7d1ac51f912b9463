/*
 * Window procedure and message handling shared by forms and panels. WindowProcedure binds the HWND
 * to its Container at WM_NCCREATE and unbinds it at WM_NCDESTROY; every message in between runs
 * inside the host form's Guard. HandleMessage finds the child Control by window handle and passes
 * it WM_COMMAND, WM_NOTIFY and WM_CTLCOLOR*, and forwards dialog keyboard queries to the form. It
 * also drives the graphic controls: double-buffered painting in registration order, hit testing
 * from the top one down, hover with leave tracking, clicks as press and release on the same
 * control, and the hand or busy cursor.
 */
#include "ui/container.h"

#include <windowsx.h>

#include <algorithm>

#include "ui/application.h"
#include "ui/control.h"
#include "ui/cursors.h"
#include "ui/form.h"
#include "ui/graphic_control.h"

namespace parcelo::ui {

Container::~Container() {
    // The list holds raw pointers, so each graphic control still registered is told that its
    // container is going.
    for (GraphicControl* g : graphics_) g->ParentGone();
}

void Container::SetBackgroundColor(COLORREF color) {
    background_ = color;
    // Before the window exists the colour is only stored, and the first paint uses it.
    if (clientHandle_) InvalidateRect(clientHandle_, nullptr, TRUE);
}

void Container::AddGraphic(GraphicControl& control) { graphics_.push_back(&control); }

void Container::RemoveGraphic(GraphicControl& control) {
    // Erase-remove drops every occurrence; hot_ and pressed_ are cleared so that no later mouse
    // event reaches a removed control.
    graphics_.erase(std::remove(graphics_.begin(), graphics_.end(), &control), graphics_.end());
    if (hot_ == &control) hot_ = nullptr;
    if (pressed_ == &control) pressed_ = nullptr;
}

void Container::ApplyDpiToGraphics() {
    for (GraphicControl* g : graphics_) g->ApplyDpi();
}

void Container::InvalidateArea(const RECT& area) {
    // No erase is requested: WM_ERASEBKGND does nothing here and Paint fills the background
    // itself.
    if (clientHandle_) InvalidateRect(clientHandle_, &area, FALSE);
}

LRESULT CALLBACK Container::WindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_NCCREATE is the first message that carries the Container; messages before it find no
    // pointer yet and go to DefWindowProcW.
    if (message == WM_NCCREATE) {
        auto* created =
            static_cast<Container*>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
        created->clientHandle_ = hwnd;
    }
    auto* self = reinterpret_cast<Container*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
    // Unbinding first sends any later message to DefWindowProcW; this last message is handled
    // outside Guard.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        LRESULT result = self->HandleMessage(message, wParam, lParam);
        self->clientHandle_ = nullptr;
        return result;
    }
    LRESULT result = 0;
    // An exception from the handler stops in Guard instead of unwinding into Windows, and result
    // then stays 0.
    self->HostForm().Guard([&] { result = self->HandleMessage(message, wParam, lParam); });
    return result;
}

LRESULT Container::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND hwnd = clientHandle_;
    switch (message) {
        case WM_ERASEBKGND:
            return 1;  // WM_PAINT draws everything at once, without flicker
        case WM_PAINT:
            Paint();
            return 0;
        case WM_COMMAND:
            // For menu and accelerator commands lParam is 0, so FromHandle gives nullptr and the
            // message goes to DefWindowProcW.
            if (Control* child = Control::FromHandle(reinterpret_cast<HWND>(lParam))) {
                child->OnCommand(HIWORD(wParam));
                return 0;
            }
            break;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (Control* child = Control::FromHandle(header->hwndFrom)) {
                bool handled = false;
                // A control that leaves handled false gets default processing for the
                // notification.
                LRESULT result = child->OnNotify(*header, handled);
                if (handled) return result;
            }
            break;
        }
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
            if (Control* child = Control::FromHandle(reinterpret_cast<HWND>(lParam))) {
                // A nullptr brush from the control leaves the default colours to DefWindowProcW.
                if (HBRUSH brush = child->OnCtlColor(reinterpret_cast<HDC>(wParam)))
                    return reinterpret_cast<LRESULT>(brush);
            }
            break;
        case DM_GETDEFID:
        case WM_NEXTDLGCTL:
            // Asked by the dialog keyboard interface and by edit boxes: the form knows.
            if (hostForm_->ClientHandle() != hwnd)
                return SendMessageW(hostForm_->ClientHandle(), message, wParam, lParam);
            break;
        case WM_CLOSE:
            // Only the form closes (Form handles its own WM_CLOSE): a page is never closed by a
            // child, such as a multi-line edit box on Esc.
            return 0;
        case WM_MOUSEMOVE:
            MouseMoved(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            return 0;
        case WM_MOUSELEAVE:
            MouseLeft();
            return 0;
        case WM_LBUTTONDOWN:
            // Remembers the target so that a release over another control does not click; this is
            // nullptr when no graphic control was pressed.
            pressed_ = GraphicAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            return 0;
        case WM_LBUTTONUP: {
            GraphicControl* released = GraphicAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            GraphicControl* pressed = pressed_;
            pressed_ = nullptr;
            // A click needs the press and the release on the same visible graphic control; e.g.
            // pressing on A and releasing on B clicks neither.
            if (released && released == pressed) released->Click();
            return 0;
        }
        case WM_SETCURSOR:
            // TRUE tells Windows the cursor is set; otherwise DefWindowProcW picks one.
            if (SetCursorFor(reinterpret_cast<HWND>(wParam), LOWORD(lParam))) return TRUE;
            break;
        default:
            break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void Container::Paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(clientHandle_, &ps);
    RECT client;
    GetClientRect(clientHandle_, &client);
    // Paint into a bitmap first so that overlapping graphic controls do not flicker.
    HDC memory = CreateCompatibleDC(dc);
    // The bitmap covers the whole client area, but only ps.rcPaint is filled, drawn and copied, so
    // pixels outside it are never shown.
    HBITMAP bitmap = CreateCompatibleBitmap(dc, client.right, client.bottom);
    HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
    // Graphic controls that draw text get the form's default font unless they select another.
    HGDIOBJ oldFont = SelectObject(memory, hostForm_->DefaultFont().Handle());
    // CLR_INVALID is the default and means the system brush, which must not be deleted; a brush
    // for a custom colour is made and freed on each paint.
    HBRUSH brush = background_ == CLR_INVALID ? GetSysColorBrush(COLOR_BTNFACE)
                                              : CreateSolidBrush(background_);
    FillRect(memory, &ps.rcPaint, brush);
    if (background_ != CLR_INVALID) DeleteObject(brush);
    for (GraphicControl* g : graphics_) {
        RECT r = g->PaintRect(), overlap;
        // Controls outside the invalid rectangle are skipped; SaveDC and RestoreDC undo whatever a
        // control selects or sets before its focus mark and before the next control draws.
        if (g->Visible() && IntersectRect(&overlap, &r, &ps.rcPaint)) {
            const int saved = SaveDC(memory);
            g->Paint(memory);
            RestoreDC(memory, saved);
            g->PaintFocus(memory);
        }
    }
    // Copies only the invalid rectangle, at the same coordinates in both contexts.
    BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
           ps.rcPaint.bottom - ps.rcPaint.top, memory, ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
    // The original objects go back in before the bitmap and the DC are deleted, because a bitmap
    // still selected cannot be deleted.
    SelectObject(memory, oldFont);
    SelectObject(memory, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(memory);
    EndPaint(clientHandle_, &ps);
}

GraphicControl* Container::GraphicAt(int x, int y) const {
    // Searches from the last registered control, which is drawn on top, so where controls overlap
    // the topmost one is hit; hidden controls are ignored.
    for (auto it = graphics_.rbegin(); it != graphics_.rend(); ++it)
        if ((*it)->Visible() && (*it)->Bounds().Contains(x, y)) return *it;
    return nullptr;
}

void Container::MouseMoved(int x, int y) {
    GraphicControl* under = GraphicAt(x, y);
    // Leave tracking is requested each time the control under the mouse changes, even when the
    // mouse is over none, because each request delivers only one WM_MOUSELEAVE.
    if (under != hot_) {
        GraphicControl* left = hot_;
        hot_ = under;
        // hot_ is updated before the handler runs, so a handler that changes the controls sees the
        // new state.
        if (left && left->onMouseLeave) hostForm_->Fire(left->onMouseLeave);
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, clientHandle_, 0};
        TrackMouseEvent(&track);
    }
    if (under && under->onMouseMove) {
        const Rect b = under->Bounds();
        // The handler gets coordinates relative to the control, e.g. the mouse at (130, 45) over
        // bounds at (100, 40) gives (30, 5).
        hostForm_->Fire([&] { under->onMouseMove(x - b.left, y - b.top); });
    }
}

void Container::MouseLeft() {
    GraphicControl* left = hot_;
    hot_ = nullptr;
    if (left && left->onMouseLeave) hostForm_->Fire(left->onMouseLeave);
}

bool Container::SetCursorFor(HWND target, WORD hitTest) {
    // While busy the hourglass is shown for any target and hit test, including child windows whose
    // WM_SETCURSOR is passed up to this container.
    if (hostForm_->App().BusyCursor()) {
        SetCursor(SystemCursor(IDC_WAIT));
        return true;
    }
    // Only the container's own client area shows the hand cursor.
    if (target != clientHandle_ || hitTest != HTCLIENT) return false;
    POINT p;
    // WM_SETCURSOR carries no position, so the cursor's screen position is converted to client
    // coordinates.
    GetCursorPos(&p);
    ScreenToClient(clientHandle_, &p);
    GraphicControl* under = GraphicAt(p.x, p.y);
    if (!under || under->Cursor() != CursorShape::kHand) return false;
    SetCursor(SystemCursor(IDC_HAND));
    return true;
}

}  // namespace parcelo::ui
