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
    // Takes `document` and makes its view. `untitled` is the caption of a document without a
    // title of its own (a new one: "Tavion1", "Tavion2", ...).
    explicit CChildFrame(std::unique_ptr<CTavionDoc> document, const QString& untitled = {},
                         QWidget* parent = nullptr);
    ~CChildFrame() override;

    CTavionDoc* document() const { return document_.get(); }
    CTavionView* view() const { return view_; }

protected:
    // A document being exported stays open: the export still uses it between its pumpings.
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<CTavionDoc> document_;
    CTavionView* view_;
};

} // namespace tavion
