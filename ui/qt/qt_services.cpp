// The desktop's services: message boxes (as plain text), Qt's own file
// dialog, and timers whose ticks take their turn in the queue of work.
#include "qt_internal.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QIdentityProxyModel>
#include <QImage>
#include <QMainWindow>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>

namespace ui::qt {

namespace {

struct Timer {
    std::unique_ptr<QTimer> qt;
    std::function<void()> tick;
    unsigned serial = 0;  // this run of the timer; a tick queued for another is dropped
    bool pending = false; // a tick waits in the queue
};

// Never destroyed: QTimers must not outlive Qt's own statics at exit.
std::unordered_map<unsigned, Timer> &timers()
{
    static auto *t = new std::unordered_map<unsigned, Timer>;
    return *t;
}

// One tick: queued, unless the last one still waits, so that a slow
// program slows the ticks down instead of piling them up.
void due(unsigned id)
{
    auto it = timers().find(id);
    if (it == timers().end() || it->second.pending) return;
    it->second.pending = true;
    const unsigned serial = it->second.serial;
    enqueue([id, serial] {
        auto t = timers().find(id);
        if (t == timers().end() || t->second.serial != serial) return;
        t->second.pending = false;
        const std::function<void()> tick = t->second.tick; // the tick may stop or restart its timer
        keepCurrent();
        if (tick) tick();
    });
}

} // namespace

void stopAllTimers() { timers().clear(); }

} // namespace ui::qt

namespace ui {

using namespace ui::qt;

void messageBox(const std::string &text, Box kind)
{
    State &s = state();
    const QString caption = QString::fromStdString(s.app.name);
    if (!haveApp()) {
        std::fprintf(stderr, "%s: %s\n", s.app.name.c_str(), text.c_str());
        return;
    }
    const QMessageBox::Icon icon = kind == Box::Error     ? QMessageBox::Critical
                                   : kind == Box::Warning ? QMessageBox::Warning
                                                          : QMessageBox::Information;
    QMessageBox box(icon, caption, QString::fromStdString(text), QMessageBox::Ok, s.frame);
    // The text often quotes a file or its name: never taken for markup.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    // Queued work goes on meanwhile: it is events of the box's loop too.
    box.exec();
    if (s.frame && s.frame->isVisible()) s.frame->activateWindow();
}

namespace {

// Qt's folder model gives its first column's header a blank picture made
// afresh at each call, and Qt's pixmap cache keeps each one painted under a
// key of its own, found never again (and Qt 6.4 keeps an evicted entry's key
// for good): every paint of the header would add one. One picture, found
// again by every dialog.
class SteadyHeaderModel final : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        QVariant made = QIdentityProxyModel::headerData(section, orientation, role);
        if (role != Qt::DecorationRole || made.typeId() != QMetaType::QImage) return made;
        // Made once and kept for the process, like the application it serves.
        static const QIcon *const blank = new QIcon(QPixmap::fromImage(made.value<QImage>()));
        return *blank;
    }
};

} // namespace

std::string chooseFile(const FileQuestion &q)
{
    State &s = state();
    if (!haveApp()) return "";
    // Qt's own dialog, not the desktop's: it looks and behaves the same everywhere.
    QFileDialog dlg(s.frame, QString::fromStdString(q.title));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setProxyModel(new SteadyHeaderModel(&dlg));
    dlg.setAcceptMode(q.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(q.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!q.type.empty()) dlg.setNameFilter(QString::fromStdString(q.type));
    if (!q.defaultSuffix.empty()) dlg.setDefaultSuffix(QString::fromStdString(q.defaultSuffix));
    const QString start = QString::fromStdString(q.start);
    if (!start.isEmpty()) {
        QFileInfo info(start);
        // A name alone is offered in the user's pictures folder, else at home.
        if (info.isRelative() && !start.contains(QLatin1Char('/'))) {
            const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
            info = QFileInfo(QDir(QFileInfo(pictures).isDir() ? pictures : QDir::homePath()), start);
        }
        if (info.isDir()) {
            dlg.setDirectory(info.absoluteFilePath());
        } else {
            dlg.setDirectory(info.absolutePath());
            dlg.selectFile(info.fileName());
        }
    }
    dlg.setWindowModality(Qt::ApplicationModal);
    // The name as the dialog took it: asked again after the dialog closed,
    // it would be made afresh from the name field and the listing, which may
    // have changed meanwhile (while a Replace question was up).
    QString taken;
    QObject::connect(&dlg, &QFileDialog::fileSelected, &dlg, [&taken](const QString &file) { taken = file; });
    dlg.show();
    // The keyboard goes to the dialog, window manager or not.
    dlg.raise();
    dlg.activateWindow();
    const int answer = dlg.exec();
    if (s.frame && s.frame->isVisible()) s.frame->activateWindow();
    if (answer != QDialog::Accepted || taken.isEmpty()) return "";
    return QDir::toNativeSeparators(taken).toStdString();
}

void startTimer(unsigned id, unsigned ms, std::function<void()> tick)
{
    if (!haveApp()) return;
    Timer &t = timers()[id];
    if (!t.qt) {
        t.qt = std::make_unique<QTimer>();
        QObject::connect(t.qt.get(), &QTimer::timeout, t.qt.get(), [id] { due(id); });
    }
    // Afresh: a tick queued for the last run is dropped.
    static unsigned runs = 0;
    t.serial = ++runs;
    t.pending = false;
    t.tick = std::move(tick);
    t.qt->start(int(ms));
}

void stopTimer(unsigned id) { timers().erase(id); }

std::string documentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString folder = !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
    return QDir::cleanPath(folder).toStdString();
}

} // namespace ui
