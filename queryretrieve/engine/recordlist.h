// Building and freeing the library's singly linked result lists: appending keeps the order
// of the archive's responses, clearing frees every record from the head on.
#pragma once

#include <cstring>
#include <string>

namespace fendra::engine {

template <typename Record> class RecordListBuilder {
public:
    // A zero-filled record appended at the end.
    Record& append() {
        auto* record = new Record{};
        if (tail_)
            tail_->next = record;
        else
            head_ = record;
        tail_ = record;
        return *record;
    }
    Record* head() const { return head_; }

private:
    Record* head_ = nullptr;
    Record* tail_ = nullptr;
};

template <typename Record> Record* clearList(Record* head) {
    while (head) {
        Record* next = head->next;
        delete head;
        head = next;
    }
    return nullptr;
}

// A fixed-width field as text: up to its first zero, never beyond its width.
template <std::size_t N> std::string fieldText(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

// Copies a value into a fixed-width field, cut to the width minus one.
template <std::size_t N> void setField(char (&field)[N], const std::string& value) {
    const std::size_t length = value.size() < N - 1 ? value.size() : N - 1;
    std::memcpy(field, value.data(), length);
    field[length] = '\0';
}

} // namespace fendra::engine
