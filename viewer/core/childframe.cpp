/*
 * Builds the frame around a document it takes ownership of, creates the view over that document,
 * keeps the caption in step with the document's title and keeps the frame open while the document
 * is busy.
 */
#include "viewer/core/childframe.h"

#include "viewer/core/artwork.h"
#include "viewer/core/taviondoc.h"
#include "viewer/core/tavionview.h"

#include <QCloseEvent>

namespace tavion {

CChildFrame::CChildFrame(std::unique_ptr<CTavionDoc> document, const QString& untitled,
                         QWidget* parent)
    : QMdiSubWindow(parent), document_(std::move(document)) {
    setObjectName(QStringLiteral("childFrame"));
    setAttribute(Qt::WA_DeleteOnClose);
    view_ = new CTavionView(document_.get(), this);
    setWidget(view_);
    setWindowTitle(document_->title().isEmpty() ? untitled : document_->title());
    connect(document_.get(), &CTavionDoc::titleChanged, this, &QMdiSubWindow::setWindowTitle);
    setWindowIcon(applicationIcon());
}

CChildFrame::~CChildFrame() {
    // The view goes first: it may still look at its document while it is destroyed.
    setWidget(nullptr);
    // Deleting the view in the body runs before the member document_ is destroyed, so the view
    // never outlives its document.
    delete view_;
}

void CChildFrame::closeEvent(QCloseEvent* event) {
    if (document_->isBusy()) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
}

} // namespace tavion
