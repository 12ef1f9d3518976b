// One of a browser's four list boxes without its window: lines kept sorted by text without
// regard to case, each carrying its node, and which lines are selected.
#pragma once

#include <QString>

#include <vector>

namespace tavion {

struct BrowseLine {
    QString text;
    const void* node = nullptr;
};

class BrowseListBox {
public:
    explicit BrowseListBox(bool multipleSelection = false) : multiple_(multipleSelection) {}

    // Replaces every line (sorted here; lines of equal text keep the order given) and clears
    // the selection.
    void fill(std::vector<BrowseLine> lines);
    void reset() { fill({}); }

    int count() const { return int(lines_.size()); }
    // Changes with every fill, so a window redraws its lines only when they changed.
    int revision() const { return revision_; }
    const BrowseLine& line(int index) const { return lines_[std::size_t(index)]; }
    const std::vector<BrowseLine>& lines() const { return lines_; }

    // Selecting a line outside the list changes nothing but clears a single selection, as a
    // list box does; a single-selection list drops its previous line.
    void select(int index);
    void deselect(int index);
    void setSelection(const std::vector<int>& indexes);
    bool isSelected(int index) const;
    // Selected lines, top to bottom.
    std::vector<int> selection() const;
    // The selected line of a single-selection list, -1 when none.
    int current() const;

private:
    bool multiple_;
    int revision_ = 0;
    std::vector<BrowseLine> lines_;
    std::vector<bool> selected_;
};

} // namespace tavion
