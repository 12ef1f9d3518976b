// The order of the rows of the query dialog's lists. Rows are placed one by one as they arrive,
// each by a binary search of the rows already placed, the way a sorted list box inserts; that
// stays well-defined for comparisons that treat unreadable values as equal to everything.
#pragma once

#include "queryretrieve/fendra32.h"

#include <cstddef>
#include <vector>

namespace fendra::dialogs {

// Negative, zero or positive as `a` goes before, with or after `b`.
// Sort type 0: ascending patient name, byte by byte; 1: newest study date first.
int compareStudies(const StudyRecord& a, const StudyRecord& b, int sortType);
// Ascending Instance Number; a number that cannot be read compares equal to any other.
int compareImages(const ImageRecord& a, const ImageRecord& b);

// Where a new row goes among `rows`: after every row it does not go before.
template <typename Row, typename Compare>
std::size_t insertionRow(const std::vector<Row>& rows, const Row& row, Compare compare) {
    std::size_t low = 0;
    std::size_t high = rows.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (compare(row, rows[middle]) < 0)
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

} // namespace fendra::dialogs
