/*
 * Holds a list box's lines and one selection flag per line as plain data. fill sorts the lines by
 * text ignoring case, clears every flag and bumps the revision. select, deselect and setSelection
 * then change flags, ignoring indexes outside the list. The queries read the same flags, so
 * selection lists them top to bottom and current returns the first one set.
 */
#include "viewer/browsers/browselistbox.h"

#include <algorithm>

namespace tavion {

void BrowseListBox::fill(std::vector<BrowseLine> lines) {
    // Stable, so lines whose texts compare equal keep the order the tree gave them.
    std::stable_sort(lines.begin(), lines.end(), [](const BrowseLine& a, const BrowseLine& b) {
        return a.text.compare(b.text, Qt::CaseInsensitive) < 0;
    });
    lines_ = std::move(lines);
    selected_.assign(lines_.size(), false);
    ++revision_;
}

void BrowseListBox::select(int index) {
    if (!multiple_) {
        std::fill(selected_.begin(), selected_.end(), false);
    }
    if (index >= 0 && index < count()) {
        selected_[std::size_t(index)] = true;
    }
}

void BrowseListBox::deselect(int index) {
    if (index >= 0 && index < count()) {
        selected_[std::size_t(index)] = false;
    }
}

void BrowseListBox::setSelection(const std::vector<int>& indexes) {
    std::fill(selected_.begin(), selected_.end(), false);
    for (const int index : indexes) {
        select(index);
    }
}

bool BrowseListBox::isSelected(int index) const {
    return index >= 0 && index < count() && selected_[std::size_t(index)];
}

std::vector<int> BrowseListBox::selection() const {
    std::vector<int> indexes;
    for (int i = 0; i < count(); ++i) {
        if (selected_[std::size_t(i)]) {
            indexes.push_back(i);
        }
    }
    return indexes;
}

int BrowseListBox::current() const {
    const auto found = std::find(selected_.begin(), selected_.end(), true);
    return found == selected_.end() ? -1 : int(found - selected_.begin());
}

} // namespace tavion
