// The copy dialog's progress bar control.
#pragma once

#include <QWidget>

#include <cstdint>

namespace setup {

class ProgressBarWidget : public QWidget {
public:
    explicit ProgressBarWidget(QWidget* parent = nullptr);
    void setProgress(std::uint64_t copied, std::uint64_t total);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::uint64_t copied_ = 0;
    std::uint64_t total_ = 0;
};

} // namespace setup
