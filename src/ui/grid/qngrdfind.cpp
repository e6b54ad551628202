/*
 * Builds the find dialog at fixed coordinates and runs its search. Showing the dialog fills the
 * column list. The find button restarts from the first record, while the next button, or Enter
 * after a hit, continues from the last hit. Find walks the rows by index from the data set's
 * current record and fetches more rows when it runs out. A hit moves the data set and the grid's
 * current cell there and remembers the column, so the next call resumes after it. searching_ and
 * interrupted_ let Esc stop a running search and keep a second search from starting inside the
 * first.
 */
#include "ui/grid/qngrdfind.h"
#include "db/dataset.h"
#include "db/dberror.h"
#include "ui/grid/datasetmodel.h"
#include "ui/grid/qnsupergrid.h"
#include "ui/prompter.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>

namespace movaro {

namespace {

// Widget texts are UTF-8 literals, so they are turned into QString this way.
QString u(const char* s) { return QString::fromUtf8(s); }

// A magnifying glass: the dialog's picture.
QPixmap findPicture()
{
    // The picture is drawn at run time on a transparent 55x46 pixmap, the size of the image label.
    QPixmap pm(55, 46);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 120), 4));
    p.setBrush(QColor(200, 220, 255));
    p.drawEllipse(QRectF(8, 4, 26, 26));
    p.setPen(QPen(QColor(90, 60, 20), 6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(30, 27), QPointF(45, 41));
    return pm;
}

} // namespace

TfmQnGrdFind::TfmQnGrdFind(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("fmQnGrdFind"));
    setWindowTitle(u("Vyhľadať"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSize(8);
    setFont(tahoma);
    // Every widget below is placed at fixed coordinates within this fixed size; no layout is used.
    setFixedSize(373, 158);

    grpVyhladat = new QGroupBox(u("Vyhľadať"), this);
    grpVyhladat->setObjectName(QStringLiteral("grpVyhladat"));
    grpVyhladat->setGeometry(5, 2, 362, 105);
    lblHladat = new QLabel(u("Hľadať podľa"), grpVyhladat);
    lblHladat->setObjectName(QStringLiteral("lblHladat"));
    lblHladat->setGeometry(11, 18, 76, 16);
    edtHladat = new QLineEdit(grpVyhladat);
    edtHladat->setObjectName(QStringLiteral("edtHladat"));
    edtHladat->setGeometry(89, 15, 267, 21);
    lblVyberStlpec = new QLabel(u("Zvoľte Stĺpec"), grpVyhladat);
    lblVyberStlpec->setObjectName(QStringLiteral("lblVyberStlpec"));
    lblVyberStlpec->setGeometry(12, 40, 76, 16);
    cmbVyberStlpec = new QComboBox(grpVyhladat);
    cmbVyberStlpec->setObjectName(QStringLiteral("cmbVyberStlpec"));
    cmbVyberStlpec->setGeometry(89, 37, 267, 21);
    cmbVyberStlpec->setMaxVisibleItems(22);
    chkHladatOdZaciatku = new QCheckBox(u("Hľadať výskyt slova od začiatku"), grpVyhladat);
    chkHladatOdZaciatku->setObjectName(QStringLiteral("chkHladatOdZaciatku"));
    chkHladatOdZaciatku->setGeometry(89, 62, 259, 17);
    imgFind = new QLabel(grpVyhladat);
    imgFind->setObjectName(QStringLiteral("imgFind"));
    imgFind->setGeometry(11, 55, 55, 46);
    imgFind->setPixmap(findPicture());
    // Where Tahoma is missing the fallback font is wider: the labels keep their
    // whole text and the two fields give way, still ending at the same edge.
    const QFontMetrics fm(font());
    // Example: if the wider label measures 80 pixels, labelRight is 12 + 80 + 4 = 96, which is
    // past 89. Both labels then widen to end at 96, and both fields start at 96 with width 260,
    // still ending at 356 as 89 + 267 does.
    const int labelRight = 12 + std::max(fm.horizontalAdvance(lblHladat->text()), fm.horizontalAdvance(lblVyberStlpec->text())) + 4;
    if (labelRight > 89) {
        for (QWidget* w : {static_cast<QWidget*>(lblHladat), static_cast<QWidget*>(lblVyberStlpec)})
            w->resize(labelRight - w->x(), w->height());
        for (QWidget* w : {static_cast<QWidget*>(edtHladat), static_cast<QWidget*>(cmbVyberStlpec)})
            w->setGeometry(labelRight, w->y(), 356 - labelRight, w->height());
    }

    QFont buttonFont(QStringLiteral("Tahoma"));
    buttonFont.setPixelSize(13);
    auto button = [&](const char* name, const char* caption, int x) {
        auto* b = new QPushButton(u(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(x, 108, 104, 30);
        b->setFlat(true);
        b->setFont(buttonFont);
        // Enter is the dialog's own key (find or find next), never a button's.
        b->setAutoDefault(false);
        return b;
    };
    btnHladat = button("btnHladat", "Hľadať", 32);
    btnDalsi = button("btnDalsi", "Ďalší", 136);
    btnZrusit = button("btnZrusit", "Storno", 240);
    stbStatusBar = new QStatusBar(this);
    stbStatusBar->setObjectName(QStringLiteral("stbStatusBar"));
    stbStatusBar->setSizeGripEnabled(false);
    stbStatusBar->setGeometry(0, 139, 373, 19);

    // Tab runs from the text field to the column list and the check box, then through the three
    // buttons left to right.
    setTabOrder(edtHladat, cmbVyberStlpec);
    setTabOrder(cmbVyberStlpec, chkHladatOdZaciatku);
    setTabOrder(chkHladatOdZaciatku, btnHladat);
    setTabOrder(btnHladat, btnDalsi);
    setTabOrder(btnDalsi, btnZrusit);

    // Each button passes itself as sender, which notFound uses to choose its message.
    connect(btnHladat, &QPushButton::clicked, this, [this] { btnHladatClick(btnHladat); });
    connect(btnDalsi, &QPushButton::clicked, this, [this] { btnDalsiClick(btnDalsi); });
    connect(btnZrusit, &QPushButton::clicked, this, [this] { btnZrusitClick(); });
}

void TfmQnGrdFind::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Only a show the program asks for reloads the columns and resets the search; a spontaneous
    // one from the window system keeps them.
    if (!e->spontaneous())
        FormShow();
    edtHladat->setFocus();
}

void TfmQnGrdFind::FormShow()
{
    // Entry 0 of the list stands for all columns; entry k + 1 is the column at position k.
    iFoundLastField = -1;
    cmbVyberStlpec->clear();
    cmbVyberStlpec->addItem(u("<Všetko>"));
    if (grdGrid) {
        const TQnColumns& cols = grdGrid->Columns();
        for (int i = 0; i < cols.Count(); ++i)
            cmbVyberStlpec->addItem(cols.Items(i)->Title.Caption + QStringLiteral(" ( ") + cols.Items(i)->FieldName
                                    + QStringLiteral(" )"));
    }
    cmbVyberStlpec->setCurrentIndex(0);
}

// Entry 0 gives -1, meaning every column; any other entry gives a column position.
int TfmQnGrdFind::GetIndexZvolenehoStlpca() const { return cmbVyberStlpec->currentIndex() - 1; }

void TfmQnGrdFind::btnHladatClick(QObject* Sender)
{
    db::DataSet* ds = grdGrid ? grdGrid->dataSet() : nullptr;
    if (!ds || !ds->active())
        return;
    // A new search always starts at the first record and the first column.
    ds->first();
    iFoundLastField = -1;
    Find(Sender, edtHladat->text(), chkHladatOdZaciatku->isChecked());
}

void TfmQnGrdFind::btnDalsiClick(QObject* Sender)
{
    // This continues from the current record and from the column after iFoundLastField.
    Find(Sender, edtHladat->text(), chkHladatOdZaciatku->isChecked());
}

void TfmQnGrdFind::btnZrusitClick() { reject(); }

bool TfmQnGrdFind::Find(QObject* Sender, const QString& sFindText, bool bHladatOdZaciatku)
{
    db::DataSet* ds = grdGrid ? grdGrid->dataSet() : nullptr;
    // A call is also refused while a search is running, because processEvents inside the loop can
    // deliver another click or Enter.
    if (!ds || !ds->active() || searching_)
        return false;
    const TQnColumns& cols = grdGrid->Columns();
    const int chosen = GetIndexZvolenehoStlpca();
    const int from = chosen < 0 ? 0 : chosen;
    // A chosen position past the last column is clamped to it. With no columns and all columns
    // chosen, to is -1 and no column is read.
    const int to = chosen < 0 ? cols.Count() - 1 : std::min(chosen, cols.Count() - 1);
    // Case is ignored by lowercasing both the needle and each value.
    const QString needle = sFindText.toLower();

    // The rows are read by index rather than by moving the cursor, so the grid
    // repaints once, on the hit; the event loop runs now and then so that the
    // window stays live and Esc can interrupt a long search.
    searching_ = true;
    interrupted_ = false;
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    // The search starts at the current record; a current index of -1 counts as row 0.
    int row = std::max(ds->currentIndex(), 0);
    int hitRow = -1, hitColumn = -1;
    try {
        while (hitRow < 0 && !interrupted_) {
            // Past the loaded rows, more rows are fetched before giving up, and continue re-checks
            // the same row once they arrive.
            if (row >= ds->recordCount()) {
                if (!ds->canFetchMore())
                    break;
                ds->fetchMore();
                continue;
            }
            for (int i = from; i <= to; ++i) {
                // Columns up to the last hit are skipped, so a next search in the same row starts
                // after it: a hit in column 2 makes the next call start at column 3.
                if (i <= iFoundLastField)
                    continue;
                // Once past the last hit the marker is cleared, so every later row is searched in
                // all its columns.
                iFoundLastField = -1;
                const TColumn* c = cols.Items(i);
                // A column without a field of the data set has nothing to search.
                if (!c || c->Field() < 0)
                    continue;
                // An empty search text never matches, so the whole data set is walked and ends as
                // not found.
                if (needle.isEmpty())
                    continue;
                const QString value = ds->valueAt(row, c->Field()).toText().toLower();
                if (bHladatOdZaciatku ? value.startsWith(needle) : value.contains(needle)) {
                    hitRow = row;
                    hitColumn = i;
                    break;
                }
            }
            if (hitRow >= 0)
                break;
            iFoundLastField = -1;
            ++row;
            // Events are processed at most once per 50 ms of searching, so Esc and repaints get
            // through without a cost on every row.
            if (sinceEvents.elapsed() > 50) {
                QApplication::processEvents();
                sinceEvents.restart();
            }
        }
    } catch (const db::DbError& e) {
        // A database error ends the search with a message and leaves the data set unmoved.
        // searching_ is cleared first so that Esc closes the dialog again.
        searching_ = false;
        prompter().error(this, windowTitle(), e.text());
        return false;
    }
    searching_ = false;
    // An interrupted search leaves the data set and the grid where they were.
    if (interrupted_)
        return false;
    if (hitRow >= 0) {
        // Only here does the cursor move, so the grid repaints once. The current cell goes to the
        // hit's section, and remembering the column lets the next call continue in this row.
        ds->moveTo(hitRow);
        const TColumn* c = cols.Items(hitColumn);
        if (grdGrid->model())
            grdGrid->setCurrentIndex(grdGrid->model()->index(ds->currentIndex(), c->section()));
        iFoundLastField = hitColumn;
        return true;
    }
    // When nothing is found, the data set goes back to its first record and the grid to the first
    // column, and the next Enter starts a new search.
    ds->first();
    iFoundLastField = -1;
    if (const TColumn* c = cols.Items(0); c && grdGrid->model() && ds->currentIndex() >= 0)
        grdGrid->setCurrentIndex(grdGrid->model()->index(ds->currentIndex(), c->section()));
    notFound(Sender);
    return false;
}

void TfmQnGrdFind::notFound(QObject* Sender)
{
    // Only a call from the next button gets the second message; Enter passes the dialog itself and
    // so gets the first.
    prompter().information(this, windowTitle(),
                           Sender == btnDalsi ? u("Hľadaný výraz sa už nenašiel !!!") : u("Hľadaný výraz sa nenašiel !!!"));
}

void TfmQnGrdFind::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Enter runs a new find before any hit and find next after one, as iFoundLastField shows.
        if (iFoundLastField == -1)
            btnHladatClick(this);
        else
            btnDalsiClick(this);
        return;
    }
    QDialog::keyPressEvent(e);
}

void TfmQnGrdFind::reject()
{
    // Esc during a search stops the search; the dialog stays.
    if (searching_) {
        // Find checks this flag before each row and returns false once it is set.
        interrupted_ = true;
        return;
    }
    QDialog::reject();
}

} // namespace movaro
