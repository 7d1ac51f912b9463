#include "ui/tab_order.h"

#include <algorithm>

namespace parcelo::ui {
namespace {

void Collect(HWND parent, std::vector<HWND>& order) {
    // Control ids count up as controls are made; windows of the same id keep their stacking.
    // Each window is put in place as it is listed: a window holds a few dozen children, and
    // this is a fraction of the code std::stable_sort brings into every installer stub.
    std::vector<HWND> children;
    std::vector<int> ids;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const int id = GetDlgCtrlID(child);
        size_t at = children.size();
        children.push_back(child);
        ids.push_back(id);
        for (; at > 0 && ids[at - 1] > id; --at) {
            children[at] = children[at - 1];
            ids[at] = ids[at - 1];
        }
        children[at] = child;
        ids[at] = id;
    }
    for (HWND child : children) {
        order.push_back(child);
        if (GetWindowLongW(child, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) Collect(child, order);
    }
}

}  // namespace

std::vector<HWND> TabOrder(HWND root) {
    std::vector<HWND> order;
    if (root) Collect(root, order);
    return order;
}

bool IsTabStop(HWND root, HWND window) {
    if (!(GetWindowLongW(window, GWL_STYLE) & WS_TABSTOP) || !IsWindowVisible(window)) return false;
    for (HWND w = window; w && w != root; w = GetParent(w))
        if (!IsWindowEnabled(w)) return false;
    return true;
}

HWND NextTabStop(HWND root, HWND from, bool backward) {
    const std::vector<HWND> order = TabOrder(root);
    const int count = static_cast<int>(order.size());
    if (count == 0) return nullptr;
    // Where the search starts: `from` itself, or the nearest window above it in the order.
    int start = backward ? count : -1;
    for (HWND w = from; w && w != root; w = GetParent(w)) {
        const auto found = std::find(order.begin(), order.end(), w);
        if (found != order.end()) {
            start = static_cast<int>(found - order.begin());
            break;
        }
    }
    const int step = backward ? -1 : 1;
    for (int i = 1; i <= count; ++i) {
        const HWND candidate =
            order[static_cast<size_t>(((start + step * i) % count + count) % count)];
        if (IsTabStop(root, candidate)) return candidate;
    }
    return nullptr;
}

}  // namespace parcelo::ui
