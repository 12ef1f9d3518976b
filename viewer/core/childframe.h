// The frame of one image in the main window's work area: it owns the document and its view;
// closing it closes the document.
#pragma once

#include <QMdiSubWindow>
#include <memory>

namespace tavion {

class CTavionDoc;
class CTavionView;

class CChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    // Takes `document` and makes its view.
    explicit CChildFrame(std::unique_ptr<CTavionDoc> document, QWidget* parent = nullptr);
    ~CChildFrame() override;

    CTavionDoc* document() const { return document_.get(); }
    CTavionView* view() const { return view_; }

private:
    std::unique_ptr<CTavionDoc> document_;
    CTavionView* view_;
};

} // namespace tavion
