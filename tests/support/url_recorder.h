// Records what the desktop is asked to open, for the given URL schemes, instead of starting a
// browser, while the object lives.
#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace korva::test {

class UrlRecorder : public QObject {
    Q_OBJECT
public:
    explicit UrlRecorder(const QStringList& schemes);
    ~UrlRecorder() override;

    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened << url; }

private:
    QStringList schemes_;
};

} // namespace korva::test
