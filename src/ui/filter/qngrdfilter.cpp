/*
 * Modal dialog with five tabs for a grid: filter conditions, column visibility, colour scheme,
 * Excel export and a browser for the clauses of the grid's SQL. FormShow fills every page from
 * grdGrid, GrdFilterStruct and ActiveColorShemeGrid. Condition lines in lstCondition and the
 * editor rows in rows_ are kept index for index: line i was composed in row i, and selecting it
 * loads that row back into the editor. Editor changes rewrite the selected line at once, guarded
 * by bMozemZapisatCondition, while selectingQuietly_ keeps selections made by the program from
 * reloading the editor. Confirm writes the filter text to the data set and then copies rows,
 * scheme and visibility back; cancel keeps nothing.
 */
#include "ui/filter/qngrdfilter.h"
#include "db/dataset.h"
#include "db/dberror.h"
#include "db/query.h"
#include "filter/sclselectparser.h"
#include "grid/xlsexport.h"
#include "grid/xlswriter.h"
#include "ui/grid/qncolorscheme.h"
#include "ui/grid/qnsupergrid.h"
#include "ui/grid/xlsopen.h"
#include "ui/prompter.h"
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QAbstractItemView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace movaro {

namespace {

// Length of the operator text at the start of each operator item.
constexpr std::array<int, 10> cLengthIndexOperator = {1, 1, 2, 1, 2, 2, 7, 11, 8, 7};

// The position of each item is also its db::ConditionOperator value (see selectedOperator) and its
// index into cLengthIndexOperator, so the three must stay in the same order.
const char* const kOperatorItems[10] = {
    "=  rovný", "<  menší ako", "<=  menší alebo rovný ako", ">  väčší ako", ">=  väčší alebo rovný ako",
    "<>  nerovný", "IS NULL  je prázdny", "IS NOT NULL  nie je prázdny", "LIKE %A% obsahuje", "LIKE A% začíina na"};

// The literals are UTF-8 source text with Slovak letters, so they are converted with fromUtf8
// rather than Latin-1.
QString u(const char* s) { return QString::fromUtf8(s); }

// Column 1 of the two check grids holds "A" or "N"; it is drawn as a check box.
class CheckCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Only column 1 is drawn by hand: "A" as a checked box, any other non-empty text as an
    // unchecked one, and an empty cell as an unchecked box without the enabled state.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.column() != 1) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        p->fillRect(option.rect, option.palette.base());
        const QString t = index.data().toString();
        QStyleOptionButton box;
        // The indicator size comes from the style using a box with an empty rect; the rect is then
        // moved to the cell centre.
        box.rect = QApplication::style()->subElementRect(QStyle::SE_CheckBoxIndicator, &box, option.widget);
        box.rect.moveCenter(option.rect.center());
        box.state = QStyle::State_Enabled;
        if (t.isEmpty())
            box.state = QStyle::State_None;
        box.state |= t == QLatin1String("A") ? QStyle::State_On : QStyle::State_Off;
        QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, p, option.widget);
    }
};

// A small picture of a scheme: title strip, alternating rows, the current row.
QIcon schemePreview(int index)
{
    // An index for which colorScheme gives no scheme yields a plain white picture rather than a
    // failure.
    const TQnColorScheme* s = colorScheme(index);
    QImage img(120, 60, QImage::Format_RGB32);
    img.fill(Qt::white);
    if (!s)
        return QIcon(QPixmap::fromImage(img));
    QPainter p(&img);
    // Each strip stretches a vertical gradient over the full width; the strips at y = 0, 14, 25,
    // 36 and 48 cover the 60-pixel height exactly.
    auto band = [&](const TQnGradient& g, int y, int h) {
        TQnGradient g2 = g;
        QImage grad = drawVerticalGradient(g2);
        p.drawImage(QRect(0, y, img.width(), h), grad);
    };
    band(s->title, 0, 14);
    band(s->altRow1, 14, 11);
    band(s->altRow2, 25, 11);
    band(s->active, 36, 12);
    band(s->altRow2, 48, 12);
    p.setPen(QColor(160, 160, 160));
    // Grey lines mark the strip borders; the vertical line at x = 40 hints at a column border.
    for (int y : {14, 25, 36, 48})
        p.drawLine(0, y, img.width(), y);
    p.drawLine(40, 0, 40, img.height());
    p.drawRect(0, 0, img.width() - 1, img.height() - 1);
    return QIcon(QPixmap::fromImage(img));
}

// Turns a refusal into the Slovak message shown under the editor; None gives an empty text, which
// clears the message label.
QString refusalText(const db::FilterCondition& c, const QString& column, const QString& value)
{
    using R = db::ConditionRefusal;
    switch (c.refusal) {
    case R::None: return {};
    case R::NoColumn: return u("Vyberte stĺpec.");
    case R::NoOperator: return u("Vyberte operátor pre stĺpec %1.").arg(column);
    case R::NoValue: return u("Stĺpec %1: chýba hodnota na porovnanie.").arg(column);
    case R::NotANumber: return u("Stĺpec %1 obsahuje čísla; „%2“ nie je číslo.").arg(column, value);
    case R::NotATruthValue: return u("Stĺpec %1 obsahuje logické hodnoty; „%2“ nie je TRUE, FALSE ani číslo.").arg(column, value);
    case R::NotADate: return u("Stĺpec %1 obsahuje dátumy alebo časy; „%2“ nie je dátum ani čas (napr. 2024-03-31 alebo 31.3.2024).").arg(column, value);
    case R::LikeWithColumn: return u("LIKE porovnáva stĺpec so zadaným vzorom, nie s iným stĺpcom.");
    case R::Rejected: return u("Podmienku nemožno zapísať: %1").arg(c.detail);
    }
    // Reached only for a refusal value that no case lists, where the detail text is the only
    // explanation available.
    return c.detail;
}

QLabel* label(const char* text, QWidget* parent)
{
    auto* l = new QLabel(u(text), parent);
    return l;
}

// Sets objectName, which TGrdFilterStruct uses to match controls to row fields, so the editor
// controls must keep the names of the row fields.
template <typename W>
W* named(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

} // namespace

TfmQnGrdFilter::TfmQnGrdFilter(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmQnGrdFilter"));
    setWindowTitle(u("Filter, Viditeľnosť, Farebná schéma, SQL Text"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // A fixed size, so the condition row's layout (see the fitting lambda) has to fit within 847
    // pixels.
    setFixedSize(847, 561);
    setModal(true);

    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(6, 6, 6, 6);
    pgcFilter = named(new QTabWidget(this), "pgcFilter");
    top->addWidget(pgcFilter);

    auto* p1 = new QWidget;
    auto* p2 = new QWidget;
    auto* p3 = new QWidget;
    auto* p4 = new QWidget;
    auto* p5 = new QWidget;
    buildConditionPage(p1);
    buildVisibilityPage(p2);
    buildColorPage(p3);
    buildExportPage(p4);
    buildSqlPage(p5);
    pgcFilter->addTab(p1, u("Nastaviť Filter"));
    pgcFilter->addTab(p2, u("Nastaviť Viditeľnosť Stĺpcov"));
    pgcFilter->addTab(p3, u("Nastaviť Farebnú Schému Tabuľky"));
    pgcFilter->addTab(p4, u("Export do Excelu"));
    pgcFilter->addTab(p5, u("SQL Text"));

    // The dialog sees every key first: Esc anywhere cancels.
    qApp->installEventFilter(this);
}

// The filter was installed on the whole application, so it must be removed, or a destroyed dialog
// would still be called for every event.
TfmQnGrdFilter::~TfmQnGrdFilter() { qApp->removeEventFilter(this); }

// Gives each tab its own cancel button and optionally a confirm button; they run the same handlers
// as the buttons on the condition page.
QWidget* TfmQnGrdFilter::pageButtons(bool withConfirm)
{
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->addStretch();
    if (withConfirm) {
        auto* ok = new QPushButton(u("Potvrdiť"), w);
        ok->setObjectName(QStringLiteral("btnPotvrditPage"));
        connect(ok, &QPushButton::clicked, this, &TfmQnGrdFilter::btnPotvrditClick);
        h->addWidget(ok);
    }
    auto* cancel = new QPushButton(u("Zrušiť"), w);
    cancel->setObjectName(QStringLiteral("btnZrusitPage"));
    connect(cancel, &QPushButton::clicked, this, &TfmQnGrdFilter::btnZrusitClick);
    h->addWidget(cancel);
    return w;
}

void TfmQnGrdFilter::buildConditionPage(QWidget* page)
{
    auto* v = new QVBoxLayout(page);
    pnlFilterKriteria = named(new QGroupBox(page), "pnlFilterKriteria");
    v->addWidget(pnlFilterKriteria);
    auto* g = new QGridLayout(pnlFilterKriteria);

    btnStlpecHodnota = named(new QToolButton, "btnStlpecHodnota");
    btnStlpecHodnota->setText(u("Stĺpec = Hodnota"));
    btnStlpecHodnota->setCheckable(true);
    btnStlpecHodnota->setChecked(true);
    btnStlpecTwo = named(new QToolButton, "btnStlpecTwo");
    btnStlpecTwo->setText(u("Stĺpec = Stĺpec"));
    btnStlpecTwo->setCheckable(true);
    // In an exclusive group a user click cannot release the pressed mode button, so exactly one
    // mode stays pressed; only the row store's setButtonChecked can release both.
    auto* modeGroup = new QButtonGroup(this);
    modeGroup->setExclusive(true);
    modeGroup->addButton(btnStlpecHodnota, 2);
    modeGroup->addButton(btnStlpecTwo, 2);
    auto* modes = new QHBoxLayout;
    modes->addWidget(btnStlpecHodnota);
    modes->addWidget(btnStlpecTwo);
    modes->addStretch();
    g->addLayout(modes, 0, 0, 1, 8);

    // The bracket boxes are read-only; their text changes only through the "(" / ")" buttons and
    // the × buttons.
    auto bracketBox = [&](const char* name, const char* text) {
        auto* e = named(new QLineEdit(u(text)), name);
        e->setReadOnly(true);
        e->setFixedWidth(40);
        return e;
    };
    auto delButton = [&](const char* name) {
        auto* b = named(new QToolButton, name);
        b->setText(u("×"));
        b->setToolTip(u("Odobrať zátvorku"));
        return b;
    };
    // The first bracket controls belong to NOT and are hidden below until chkOperNOTClick shows
    // them.
    btnPrvaZtvorka = named(new QPushButton(u("(")), "btnPrvaZtvorka");
    btnPrvaZtvorka->setFixedWidth(28);
    edtPrvaZatvorka = bracketBox("edtPrvaZatvorka", "");
    btnDelPrvaZatvorka = delButton("btnDelPrvaZatvorka");
    chkOperNOT = named(new QCheckBox(u("NOT ")), "chkOperNOT");
    btnLavaZatvPlus = named(new QPushButton(u("(")), "btnLavaZatvPlus");
    btnLavaZatvPlus->setFixedWidth(28);
    // The second box starts with "(" and the last with ")"; their × buttons stop at one character,
    // while the first box can be emptied.
    edtDruhaZatvorka = bracketBox("edtDruhaZatvorka", "(");
    btnDelDruhaZatvorka = delButton("btnDelDruhaZatvorka");
    // Long titles and operator texts must not push the row past the fixed window.
    auto fitting = [](QComboBox* c, int chars) {
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(chars);
        c->view()->setMinimumWidth(260);
    };
    cmbStlpec1 = named(new QComboBox, "cmbStlpec1");
    fitting(cmbStlpec1, 16);
    cmbOperator = named(new QComboBox, "cmbOperator");
    fitting(cmbOperator, 14);
    for (const char* item : kOperatorItems)
        cmbOperator->addItem(u(item));
    // No operator is selected at the start, so composing now is refused with NoOperator until one
    // is chosen.
    cmbOperator->setCurrentIndex(-1);
    cmbStlpec2 = named(new QComboBox, "cmbStlpec2");
    fitting(cmbStlpec2, 16);
    // Value mode is the default; ZapisatCondition uses whether this list is hidden to decide
    // between a value and a second column.
    cmbStlpec2->hide();
    edtStlpec2 = named(new QLineEdit, "edtStlpec2");
    edtStlpec2->setMinimumWidth(120);
    lblStlpec2 = named(label("Hodnota:", pnlFilterKriteria), "lblStlpec2");
    edtPoslednaZatvorka = bracketBox("edtPoslednaZatvorka", ")");
    btnPoslednaZatvorka = named(new QPushButton(u(")")), "btnPoslednaZatvorka");
    btnPoslednaZatvorka->setFixedWidth(28);
    btnDelPoslednaZatvorka = delButton("btnDelPoslednaZatvorka");

    g->addWidget(label("Stĺpec č.1:", pnlFilterKriteria), 1, 4);
    g->addWidget(label("Operátor:", pnlFilterKriteria), 1, 5);
    g->addWidget(lblStlpec2, 1, 6);
    auto* first = new QHBoxLayout;
    first->addWidget(btnPrvaZtvorka);
    first->addWidget(edtPrvaZatvorka);
    first->addWidget(btnDelPrvaZatvorka);
    g->addLayout(first, 2, 0);
    g->addWidget(chkOperNOT, 2, 1);
    auto* second = new QHBoxLayout;
    second->addWidget(btnLavaZatvPlus);
    second->addWidget(edtDruhaZatvorka);
    second->addWidget(btnDelDruhaZatvorka);
    g->addLayout(second, 2, 2, 1, 2);
    g->addWidget(cmbStlpec1, 2, 4);
    g->addWidget(cmbOperator, 2, 5);
    // The value box and the second column list take turns in one place.
    g->addWidget(cmbStlpec2, 2, 6);
    g->addWidget(edtStlpec2, 2, 6);
    auto* last = new QHBoxLayout;
    last->addWidget(edtPoslednaZatvorka);
    last->addWidget(btnPoslednaZatvorka);
    last->addWidget(btnDelPoslednaZatvorka);
    g->addLayout(last, 2, 7);
    g->setColumnStretch(4, 3);
    g->setColumnStretch(5, 2);
    g->setColumnStretch(6, 3);
    btnPrvaZtvorka->hide();
    edtPrvaZatvorka->hide();
    btnDelPrvaZatvorka->hide();

    rbOperAND = named(new QRadioButton(u("AND - a súčasne")), "rbOperAND");
    rbOperOR = named(new QRadioButton(u("OR - alebo")), "rbOperOR");
    rbBezOper = named(new QRadioButton(u("bez operátora")), "rbBezOper");
    auto* joins = new QHBoxLayout;
    joins->addWidget(rbOperAND);
    joins->addWidget(rbOperOR);
    joins->addWidget(rbBezOper);
    joins->addStretch();
    g->addLayout(joins, 3, 0, 1, 8);
    lblConditionError = named(new QLabel, "lblConditionError");
    lblConditionError->setStyleSheet(QStringLiteral("color: #b00000"));
    lblConditionError->setWordWrap(true);
    g->addWidget(lblConditionError, 4, 0, 1, 8);

    lstCondition = named(new QListWidget(page), "lstCondition");
    lstCondition->setFont(QFont(QStringLiteral("Monospace")));
    v->addWidget(lstCondition, 1);

    auto* buttons = new QHBoxLayout;
    // "Nový" appends a new line; "Prepísať" stays hidden because changes already rewrite the
    // selected line as they are made.
    btnZapisat = named(new QPushButton(u("Nový")), "btnZapisat");
    btnZmazat = named(new QPushButton(u("Zmazať")), "btnZmazat");
    btnPrepisat = named(new QPushButton(u("Prepísať")), "btnPrepisat");
    btnPrepisat->hide();
    btnPotvrdit = named(new QPushButton(u("Potvrdiť")), "btnPotvrdit");
    btnZrusit = named(new QPushButton(u("Zrušiť")), "btnZrusit");
    buttons->addWidget(btnZapisat);
    buttons->addWidget(btnZmazat);
    buttons->addWidget(btnPrepisat);
    buttons->addStretch();
    buttons->addWidget(btnPotvrdit);
    buttons->addWidget(btnZrusit);
    v->addLayout(buttons);

    // Programmatic changes of edit boxes, the NOT box and radio buttons run their
    // handlers as the user's do; a list item chosen by the program runs none.
    connect(cmbStlpec1, &QComboBox::activated, this, &TfmQnGrdFilter::btnPrepisatClick);
    connect(cmbOperator, &QComboBox::activated, this, &TfmQnGrdFilter::btnPrepisatClick);
    connect(cmbStlpec2, &QComboBox::activated, this, &TfmQnGrdFilter::btnPrepisatClick);
    // Each keystroke rewrites the selected line; with no line selected, the first change appends a
    // line and selects it, and later changes overwrite that line.
    for (QLineEdit* e : {edtStlpec2, edtPrvaZatvorka, edtDruhaZatvorka, edtPoslednaZatvorka})
        connect(e, &QLineEdit::textChanged, this, &TfmQnGrdFilter::btnPrepisatClick);
    // Only the button that turns on runs the handler, so switching from AND to OR rewrites the
    // line once, not twice.
    for (QRadioButton* r : {rbOperAND, rbOperOR, rbBezOper})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                btnPrepisatClick();
        });
    connect(chkOperNOT, &QCheckBox::toggled, this, &TfmQnGrdFilter::chkOperNOTClick);
    // clicked, not toggled: a state set by the row store does not click, so lstConditionClick
    // calls the mode handlers itself.
    connect(btnStlpecHodnota, &QToolButton::clicked, this, &TfmQnGrdFilter::btnStlpecHodnotaClick);
    connect(btnStlpecTwo, &QToolButton::clicked, this, &TfmQnGrdFilter::btnStlpecTwoClick);
    connect(btnPrvaZtvorka, &QPushButton::clicked, this, [this] { edtPrvaZatvorka->setText(edtPrvaZatvorka->text() + u("(")); });
    connect(btnDelPrvaZatvorka, &QToolButton::clicked, this, [this] {
        QString t = edtPrvaZatvorka->text();
        if (!t.isEmpty())
            edtPrvaZatvorka->setText(t.chopped(1));
    });
    connect(btnLavaZatvPlus, &QPushButton::clicked, this, [this] { edtDruhaZatvorka->setText(edtDruhaZatvorka->text() + u("(")); });
    connect(btnDelDruhaZatvorka, &QToolButton::clicked, this, [this] {
        QString t = edtDruhaZatvorka->text();
        if (t.size() > 1)
            edtDruhaZatvorka->setText(t.chopped(1));
    });
    connect(btnPoslednaZatvorka, &QPushButton::clicked, this, [this] { edtPoslednaZatvorka->setText(edtPoslednaZatvorka->text() + u(")")); });
    connect(btnDelPoslednaZatvorka, &QToolButton::clicked, this, [this] {
        QString t = edtPoslednaZatvorka->text();
        if (t.size() > 1)
            edtPoslednaZatvorka->setText(t.chopped(1));
    });
    // Ignored while selectingQuietly_ is set, so deleting or adding lines from code does not
    // reload the editor.
    connect(lstCondition, &QListWidget::currentRowChanged, this, [this](int) {
        if (!selectingQuietly_)
            lstConditionClick();
    });
    connect(btnZapisat, &QPushButton::clicked, this, &TfmQnGrdFilter::btnZapisatClick);
    connect(btnZmazat, &QPushButton::clicked, this, &TfmQnGrdFilter::btnZmazatClick);
    connect(btnPrepisat, &QPushButton::clicked, this, &TfmQnGrdFilter::btnPrepisatClick);
    connect(btnPotvrdit, &QPushButton::clicked, this, &TfmQnGrdFilter::btnPotvrditClick);
    connect(btnZrusit, &QPushButton::clicked, this, &TfmQnGrdFilter::btnZrusitClick);
}

// Column 1 holds "A" or "N" and is drawn by CheckCellDelegate; cells cannot be edited, so a mark
// changes only by a click on column 1, a double click elsewhere in the row, or Space through
// eventFilter, which is installed here for that.
void TfmQnGrdFilter::setupCheckGrid(QTableWidget* g, const QStringList& headers, const QList<int>& widths)
{
    g->setColumnCount(int(headers.size()));
    g->setHorizontalHeaderLabels(headers);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setMinimumSectionSize(12);
    g->verticalHeader()->setDefaultSectionSize(18);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setItemDelegate(new CheckCellDelegate(g));
    for (int c = 0; c < widths.size(); ++c)
        g->setColumnWidth(c, widths[c]);
    g->installEventFilter(this);
    connect(g, &QTableWidget::cellClicked, this, [g](int row, int col) {
        if (col == 1)
            toggleRow(g, row);
    });
    // The press on the check box already toggled it; a double click elsewhere in
    // the row toggles the row.
    connect(g, &QTableWidget::cellDoubleClicked, this, [g](int row, int col) {
        if (col != 1)
            toggleRow(g, row);
    });
}

void TfmQnGrdFilter::buildVisibilityPage(QWidget* page)
{
    auto* v = new QVBoxLayout(page);
    grdViditelnost = named(new QTableWidget(page), "grdViditelnost");
    setupCheckGrid(grdViditelnost, {QString(), u("Viditeľnosť"), u("Poradie"), u("Názov stĺpca"), u("Fyzický názov stĺpca")},
                   {12, 80, 60, 300, 300});  // the check column fits its Slovak heading
    v->addWidget(grdViditelnost, 1);
    auto* h = new QHBoxLayout;
    btnZobrazitVsetko = named(new QPushButton(u("Vybrať všetko")), "btnZobrazitVsetko");
    btnSkrytVsetko = named(new QPushButton(u("Skryť všetko")), "btnSkrytVsetko");
    h->addWidget(btnZobrazitVsetko);
    h->addWidget(btnSkrytVsetko);
    h->addWidget(pageButtons(true), 1);
    v->addLayout(h);
    // These change only the marks in the grid; the grid's columns are changed only on confirm.
    connect(btnZobrazitVsetko, &QPushButton::clicked, this, [this] { SetViditelnostColumns(true); });
    connect(btnSkrytVsetko, &QPushButton::clicked, this, [this] { SetViditelnostColumns(false); });
}

void TfmQnGrdFilter::buildColorPage(QWidget* page)
{
    auto* v = new QVBoxLayout(page);
    pnlColorGrid = named(new QWidget(page), "pnlColorGrid");
    auto* g = new QGridLayout(pnlColorGrid);
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    // Button i stands for scheme i: colorScheme(i) draws its picture, and ActiveColorShemeGrid
    // stores i. The tooltip shows the number.
    const char* names[6] = {"btnWhiteColor", "btnOrigColor", "btnYellowColor", "btnBlueColor", "btnLightColor", "btnDarkColor"};
    const char* captions[6] = {"Biela Farebná Kompozícia", "Originálna Farebná Kompozícia", "Žltá Farebná Kompozícia",
                               "Modrá Farebná Kompozícia", "Svetlá Farebná Kompozícia", "Červená Farebná Kompozícia"};
    for (int i = 0; i < 6; ++i) {
        auto* b = named(new QToolButton(pnlColorGrid), names[i]);
        b->setText(u(captions[i]));
        b->setToolTip(QString::number(i));
        b->setCheckable(true);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setIcon(schemePreview(i));
        b->setIconSize(QSize(180, 90));
        b->setMinimumSize(250, 130);
        group->addButton(b, 78);
        // Two rows of three: i = 4 gives row 1, column 1.
        g->addWidget(b, i / 3, i % 3);
        // colorButtons is kept so FormShow and confirm can go by scheme index rather than by name.
        colorButtons[size_t(i)] = b;
    }
    btnWhiteColor = colorButtons[0];
    btnOrigColor = colorButtons[1];
    btnYellowColor = colorButtons[2];
    btnBlueColor = colorButtons[3];
    btnLightColor = colorButtons[4];
    btnDarkColor = colorButtons[5];
    v->addWidget(pnlColorGrid, 1);
    v->addWidget(pageButtons(true));
}

void TfmQnGrdFilter::buildExportPage(QWidget* page)
{
    auto* v = new QVBoxLayout(page);
    auto* box = new QGroupBox(u("Export do Excelu"), page);
    auto* bv = new QVBoxLayout(box);
    bv->addWidget(label("Zvoľte stĺpce, ktoré chcete exportovať:", box));
    grdExportToExcel = named(new QTableWidget(box), "grdExportToExcel");
    setupCheckGrid(grdExportToExcel, {QString(), u("Exportovať"), u("Názov stĺpca"), u("Fyzický názov stĺpca")},
                   {12, 80, 230, 230});
    bv->addWidget(grdExportToExcel, 1);
    chkExportFyzNazov = named(new QCheckBox(u("Pri Exporte použiť fyzický názov stĺpca")), "chkExportFyzNazov");
    chkOpenAfterSave = named(new QCheckBox(u("Po uložení súbor otvoriť")), "chkOpenAfterSave");
    btnExportToExcel = named(new QPushButton(u("Export do Excelu")), "btnExportToExcel");
    auto* h = new QHBoxLayout;
    auto* checks = new QVBoxLayout;
    checks->addWidget(chkExportFyzNazov);
    checks->addWidget(chkOpenAfterSave);
    h->addLayout(checks);
    h->addStretch();
    h->addWidget(btnExportToExcel);
    bv->addLayout(h);
    v->addWidget(box, 1);
    v->addWidget(pageButtons(true));
    connect(btnExportToExcel, &QPushButton::clicked, this, &TfmQnGrdFilter::btnExportToExcelClick);
}

void TfmQnGrdFilter::buildSqlPage(QWidget* page)
{
    auto* v = new QVBoxLayout(page);
    auto* h = new QHBoxLayout;
    // The tree lists only the clauses present in the SQL; selecting a node shows that clause in
    // memSQLText.
    tvSQLText = named(new QTreeWidget(page), "tvSQLText");
    tvSQLText->setHeaderHidden(true);
    tvSQLText->setFixedWidth(200);
    memSQLText = named(new QPlainTextEdit(page), "memSQLText");
    memSQLText->setReadOnly(true);
    memSQLText->setFont(QFont(QStringLiteral("Monospace")));
    h->addWidget(tvSQLText);
    h->addWidget(memSQLText, 1);
    v->addLayout(h, 1);
    v->addWidget(pageButtons(false));
    connect(tvSQLText, &QTreeWidget::itemSelectionChanged, this, &TfmQnGrdFilter::lstSQLTextClick);
}

// ------------------------------------------------------------------ show

db::DataSet* TfmQnGrdFilter::dataSet() const { return grdGrid ? grdGrid->dataSet() : nullptr; }

// Only a data set that is a db::Query has SQL; for any other, or without a grid, the text is empty
// and the SQL page shows just the root node.
QString TfmQnGrdFilter::sqlText() const
{
    auto* q = dynamic_cast<db::Query*>(dataSet());
    return q ? q->sql() : QString();
}

// Refills every page from the grid each time it runs; edits left over in the pages from an earlier
// showing are replaced.
void TfmQnGrdFilter::FormShow()
{
    cmbStlpec1->clear();
    cmbStlpec2->clear();
    if (grdGrid) {
        const TQnColumns& cols = grdGrid->Columns();
        for (int i = 0; i < cols.Count(); ++i) {
            const TColumn* c = cols.Items(i);
            // The entry reads "Title ( FIELD )", with the field name also stored as item data;
            // GetFieldName parses this form.
            const QString entry = c->Title.Caption + QStringLiteral(" ( ") + c->FieldName + QStringLiteral(" )");
            cmbStlpec1->addItem(entry, c->FieldName);
            cmbStlpec2->addItem(entry, c->FieldName);
        }
    }
    cmbStlpec1->setCurrentIndex(-1);
    cmbStlpec2->setCurrentIndex(-1);

    // The lines of the data set's filter, each with the editor row it was made in.
    lstCondition->clear();
    if (db::DataSet* ds = dataSet()) {
        // Splits on \n or \r\n and drops empty and blank lines, so only real condition lines
        // become list lines.
        const QStringList lines = ds->filterText().split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
        for (const QString& l : lines)
            if (!l.trimmed().isEmpty())
                lstCondition->addItem(l);
    }
    // At most one stored row per line is copied: with 3 lines and 5 stored rows, rows 0–2 are
    // copied; with 3 lines and 1 stored row, row 0 is copied and two blank rows are added below.
    rows_.Clear();
    if (GrdFilterStruct)
        for (int i = 0; i < GrdFilterStruct->count() && i < lstCondition->count(); ++i)
            rows_.AppendRow(GrdFilterStruct->row(i));
    // A filter set without the editor (a quick filter) has no rows: its lines get
    // blank ones, so that line i always has row i.
    while (rows_.count() < lstCondition->count())
        rows_.AppendRow(TGrdFilterStructRow{});
    if (lstCondition->count() > 0) {
        // Selected quietly, then loaded once by an explicit call, rather than through the
        // selection signal.
        selectLineQuietly(0);
        lstConditionClick();
    }

    ShowViditelnostStlpcov();
    ShowGrdExportToExcel();

    for (QToolButton* b : colorButtons)
        b->setChecked(false);
    // Only an index from 0 to 5 checks a button here.
    if (ActiveColorShemeGrid >= 0 && ActiveColorShemeGrid < 6)
        colorButtons[size_t(ActiveColorShemeGrid)]->setChecked(true);

    memSQLText->setPlainText(sqlText());
    try {
        GetClauseForLstSQLText();
    } catch (...) {
        // the page stays as far as it got
    }
}

// The controls handed to the row store; their order does not matter, since the store matches by
// name. The mode buttons are included so each row remembers its mode.
TControls TfmQnGrdFilter::sControlsAll() const
{
    return {edtPrvaZatvorka, chkOperNOT, edtDruhaZatvorka, cmbStlpec1, cmbOperator, cmbStlpec2, edtStlpec2,
            edtPoslednaZatvorka, rbOperAND, rbOperOR, rbBezOper, btnStlpecHodnota, btnStlpecTwo};
}

QString TfmQnGrdFilter::GetFieldName(const QString& sFullFldName) const
{
    // The entry is "title ( field )": the field is in the last pair, so a title
    // with brackets of its own does not confuse it.
    const int open = int(sFullFldName.lastIndexOf(QStringLiteral(" ( ")));
    if (open >= 0 && sFullFldName.endsWith(QStringLiteral(" )")))
        return sFullFldName.mid(open + 3, sFullFldName.size() - open - 5).trimmed();
    // Fallback for text without the " ( … )" form: "Title (FIELD" gives "FIELD", and text with no
    // "(" gives an empty name.
    const int p = int(sFullFldName.indexOf(QLatin1Char('(')));
    if (p < 0)
        return {};
    QString rest = sFullFldName.mid(p + 1).trimmed();
    const int q = int(rest.indexOf(QLatin1Char(')')));
    return (q >= 0 ? rest.left(q) : rest).trimmed();
}

// Cuts the operator symbol off the start of an operator item: "<=  menší alebo rovný ako" with
// index 2 and length 2 gives "<="; index 7, length 11, gives "IS NOT NULL". An index outside 0–9
// gives an empty text.
QString TfmQnGrdFilter::GetOperator(const QString& sFullFldName, int iIndex) const
{
    if (iIndex < 0 || iIndex >= int(cLengthIndexOperator.size()))
        return {};
    return sFullFldName.left(cLengthIndexOperator[size_t(iIndex)]).trimmed();
}

std::optional<db::ConditionOperator> TfmQnGrdFilter::selectedOperator() const
{
    // The list position is cast straight to db::ConditionOperator, which relies on kOperatorItems
    // keeping the operator order.
    const int i = cmbOperator->currentIndex();
    if (i < 0 || i >= 10)
        return std::nullopt;
    return db::ConditionOperator(i);
}

// An exact name match wins over a case-insensitive one; an unknown field, or no data set, counts
// as a string.
int TfmQnGrdFilter::fieldTypeOf(const QString& fieldName) const
{
    db::DataSet* ds = dataSet();
    if (!ds)
        return db::ftString;
    const db::FieldDefs& f = ds->fields();
    for (const auto& d : f)
        if (d.name == fieldName)
            return d.type;
    for (const auto& d : f)
        if (d.name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return d.type;
    return db::ftString;
}

QString TfmQnGrdFilter::conditionError() const { return conditionError_; }

void TfmQnGrdFilter::showConditionError(const QString& text)
{
    // The text is kept apart from the label so that btnPotvrditClick can repeat it in its error
    // message.
    conditionError_ = text;
    lblConditionError->setText(text);
}

// ------------------------------------------------------------------ conditions

void TfmQnGrdFilter::ZapisatCondition(bool bPrepisat)
{
    // The first brackets count only with NOT; while NOT is off their text is left out even if the
    // box still holds some.
    const QString firstBrackets = chkOperNOT->isChecked() ? edtPrvaZatvorka->text() : QString();
    const QString notText = chkOperNOT->isChecked() ? QStringLiteral("NOT") : QString();
    // The joiner goes at the end of the line; with "bez operátora" or no button checked, none is
    // added.
    const QString joiner = rbOperOR->isChecked() ? QStringLiteral(" OR ")
                         : rbOperAND->isChecked() ? QStringLiteral(" AND ")
                                                  : QString();
    db::FilterConditionInput in;
    // The column is the field name from the item data, not the text shown in the list.
    in.column = cmbStlpec1->currentIndex() >= 0 ? cmbStlpec1->currentData().toString() : QString();
    in.columnType = fieldTypeOf(in.column);
    in.op = selectedOperator();
    // The visible operand decides the kind of condition, so the current mode governs how the line
    // is composed.
    if (!cmbStlpec2->isHidden()) {
        in.otherColumn = cmbStlpec2->currentIndex() >= 0 ? cmbStlpec2->currentData().toString() : QString();
        in.otherColumnType = fieldTypeOf(*in.otherColumn);
    } else {
        in.value = edtStlpec2->text();
    }
    const db::FilterCondition c = db::composeFilterCondition(in);
    const int selected = lstCondition->currentRow();
    if (!c.ok()) {
        // Nothing is written: the line keeps what it last held, and the editor says why.
        showConditionError(refusalText(c, in.column, edtStlpec2->text()));
        // On a failed rewrite the line keeps its old text, and errorLine_ makes confirm refuse
        // until the editor is valid again; a failed new line adds nothing and blocks nothing.
        errorLine_ = bPrepisat ? selected : -1;
        return;
    }
    showConditionError(QString());
    errorLine_ = -1;
    // Example: NOT on, first box "(", second box "(", condition text T, last box ")", AND checked
    // gives "(NOT(T) AND ".
    const QString line = firstBrackets + notText + edtDruhaZatvorka->text() + c.text + edtPoslednaZatvorka->text() + joiner;
    // The row and the list line at the same index are rewritten together, which keeps line i
    // paired with row i.
    if (bPrepisat && selected >= 0 && selected < rows_.count()) {
        rows_.EditRowFromControls(selected, sControlsAll());
        lstCondition->item(selected)->setText(line);
    } else {
        rows_.NewRowFromControls(sControlsAll());
        lstCondition->addItem(line);
        // Quiet, because the editor already shows this row; a reload would only repeat it.
        selectLineQuietly(lstCondition->count() - 1);
    }
}

void TfmQnGrdFilter::btnPrepisatClick()
{
    // The flag is false while a row is being loaded or lines are deleted, so the handlers that
    // loading sets off do not rewrite the line with half-loaded controls.
    if (bMozemZapisatCondition)
        ZapisatCondition(true);
}

void TfmQnGrdFilter::btnZapisatClick() { ZapisatCondition(false); }

// While the flag is set, the currentRowChanged connection skips lstConditionClick.
void TfmQnGrdFilter::selectLineQuietly(int i)
{
    selectingQuietly_ = true;
    lstCondition->setCurrentRow(i);
    selectingQuietly_ = false;
}

void TfmQnGrdFilter::lstConditionClick()
{
    const int i = lstCondition->currentRow();
    if (i < 0 || i >= rows_.count())
        return;
    bMozemZapisatCondition = false;
    // Loading changes edit boxes and radio buttons, whose handlers run here but do nothing because
    // of the flag.
    rows_.LoadRowToControls(i, sControlsAll());
    // The row's mode decides which operand is shown, so that the next change
    // composes the line with the operand it was made with.
    if (btnStlpecTwo->isChecked())
        btnStlpecTwoClick();
    else
        btnStlpecHodnotaClick();
    bMozemZapisatCondition = true;
    // Once loaded, the editor matches the line again, so an earlier refusal no longer applies.
    showConditionError(QString());
    errorLine_ = -1;
}

void TfmQnGrdFilter::chkOperNOTClick()
{
    const bool on = chkOperNOT->isChecked();
    edtPrvaZatvorka->setVisible(on);
    btnPrvaZtvorka->setVisible(on);
    btnDelPrvaZatvorka->setVisible(on);
    // Turning NOT on or off changes the line text, so the line is rewritten.
    btnPrepisatClick();
}

void TfmQnGrdFilter::btnStlpecHodnotaClick()
{
    // Pressing the button here as well lets lstConditionClick and the mode button's click share
    // this method.
    btnStlpecHodnota->setChecked(true);
    cmbStlpec2->hide();
    edtStlpec2->show();
    lblStlpec2->setText(u("Hodnota:"));
}

void TfmQnGrdFilter::btnStlpecTwoClick()
{
    btnStlpecTwo->setChecked(true);
    cmbStlpec2->show();
    edtStlpec2->hide();
    lblStlpec2->setText(u("Stĺpec č.2"));
}

void TfmQnGrdFilter::btnZmazatClick()
{
    const int i = lstCondition->currentRow();
    if (i < 0)
        return;
    bMozemZapisatCondition = false;
    if (i < rows_.count())
        rows_.RemoveRow(i);
    selectingQuietly_ = true;
    // takeItem moves the current row; without the flag that move would load a row while the pair
    // is half removed.
    delete lstCondition->takeItem(i);
    selectingQuietly_ = false;
    if (lstCondition->count() > 0)
        selectLineQuietly(i > 0 ? i - 1 : 0);
    bMozemZapisatCondition = true;
    if (lstCondition->count() > 0)
        lstConditionClick();
}

// ------------------------------------------------------------------ confirm / cancel

void TfmQnGrdFilter::btnPotvrditClick()
{
    if (errorLine_ >= 0 && errorLine_ < lstCondition->count()) {
        // The editor no longer says what the line says: confirming would apply a
        // condition the user has already changed.
        prompter().error(this, windowTitle(),
                         u("Riadok %1 podmienky nemožno prepísať: %2").arg(errorLine_ + 1).arg(conditionError_));
        return;
    }
    if (db::DataSet* ds = dataSet()) {
        QString text;
        // Each line is ended with \r\n, the last one included; the filter text splits on these in
        // FormShow.
        for (int i = 0; i < lstCondition->count(); ++i)
            text += lstCondition->item(i)->text() + QStringLiteral("\r\n");
        try {
            // Text first: a refused text leaves the previous filter in force.
            ds->setFilterText(text);
            ds->setFiltered(true);
        } catch (const db::DbError& e) {
            prompter().error(this, windowTitle(), u("Filter nebol použitý, platí predchádzajúci filter.\n%1").arg(e.text()));
            return;
        }
    }
    // The rows are copied only after the data set took the filter, so on a refusal the stored rows
    // still match the previous filter.
    if (GrdFilterStruct) {
        GrdFilterStruct->Clear();
        for (int i = 0; i < rows_.count(); ++i)
            GrdFilterStruct->AppendRow(rows_.row(i));
    }
    // The last checked button wins; if none is checked, the previous scheme stays.
    for (int i = 0; i < 6; ++i)
        if (colorButtons[size_t(i)]->isChecked())
            ActiveColorShemeGrid = i;
    if (grdGrid) {
        TQnColumns& cols = grdGrid->Columns();
        // Grid row r stands for column r, as ShowViditelnostStlpcov built it; a row without an "A"
        // mark hides its column.
        for (int r = 0; r < grdViditelnost->rowCount() && r < cols.Count(); ++r) {
            const QTableWidgetItem* it = grdViditelnost->item(r, 1);
            cols.Items(r)->setVisible(it && it->text() == QLatin1String("A"));
        }
    }
    accept();
}

void TfmQnGrdFilter::btnZrusitClick()
{
    // Nothing the dialog changed is kept: the grid's rows and its filter stay.
    QDialog::reject();
}

// Closing the window and Esc go through the same cancel path as the cancel buttons.
void TfmQnGrdFilter::reject() { btnZrusitClick(); }

// Clears the rows and lines quietly, so no handler rewrites or reloads while the pairs disappear;
// the grid removes its own filter, or without a grid the stored rows are cleared directly.
void TfmQnGrdFilter::RemoveFilter()
{
    bMozemZapisatCondition = false;
    rows_.Clear();
    selectingQuietly_ = true;
    lstCondition->clear();
    selectingQuietly_ = false;
    bMozemZapisatCondition = true;
    if (grdGrid)
        grdGrid->removeFilter();
    else if (GrdFilterStruct)
        GrdFilterStruct->Clear();
}

// Installed on the whole application: Esc in any widget of this window cancels the dialog. Space
// released in a check grid toggles the current row, and auto-repeat is ignored, so holding Space
// toggles it once. Returning true stops the key from going any further.
bool TfmQnGrdFilter::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && isVisible() && o->isWidgetType()
        && static_cast<QWidget*>(o)->window() == this) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Escape) {
            btnZrusitClick();
            return true;
        }
    }
    if (e->type() == QEvent::KeyRelease && (o == grdViditelnost || o == grdExportToExcel)) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Space && !k->isAutoRepeat()) {
            auto* g = static_cast<QTableWidget*>(o);
            if (g->currentRow() >= 0)
                toggleRow(g, g->currentRow());
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// ------------------------------------------------------------------ visibility and export

void TfmQnGrdFilter::toggleRow(QTableWidget* g, int row)
{
    // A missing cell is ignored; any text other than "A", an empty one included, becomes "A".
    QTableWidgetItem* it = g->item(row, 1);
    if (!it)
        return;
    it->setText(it->text() == QLatin1String("A") ? QStringLiteral("N") : QStringLiteral("A"));
}

// One row per grid column in column order, marked from its current visibility; confirm relies on
// this order when it applies the marks.
void TfmQnGrdFilter::ShowViditelnostStlpcov()
{
    grdViditelnost->setRowCount(0);
    if (!grdGrid)
        return;
    const TQnColumns& cols = grdGrid->Columns();
    grdViditelnost->setRowCount(cols.Count());
    for (int i = 0; i < cols.Count(); ++i) {
        const TColumn* c = cols.Items(i);
        grdViditelnost->setItem(i, 0, new QTableWidgetItem);
        grdViditelnost->setItem(i, 1, new QTableWidgetItem(c->Visible() ? QStringLiteral("A") : QStringLiteral("N")));
        grdViditelnost->setItem(i, 2, new QTableWidgetItem(QString::number(c->Index())));
        grdViditelnost->setItem(i, 3, new QTableWidgetItem(c->Title.Caption));
        grdViditelnost->setItem(i, 4, new QTableWidgetItem(c->FieldName));
    }
}

// The export marks start as a copy of the columns' visibility, so by default the visible columns
// are exported.
void TfmQnGrdFilter::ShowGrdExportToExcel()
{
    grdExportToExcel->setRowCount(0);
    if (!grdGrid)
        return;
    const TQnColumns& cols = grdGrid->Columns();
    grdExportToExcel->setRowCount(cols.Count());
    for (int i = 0; i < cols.Count(); ++i) {
        const TColumn* c = cols.Items(i);
        grdExportToExcel->setItem(i, 0, new QTableWidgetItem);
        grdExportToExcel->setItem(i, 1, new QTableWidgetItem(c->Visible() ? QStringLiteral("A") : QStringLiteral("N")));
        grdExportToExcel->setItem(i, 2, new QTableWidgetItem(c->Title.Caption));
        grdExportToExcel->setItem(i, 3, new QTableWidgetItem(c->FieldName));
    }
}

void TfmQnGrdFilter::SetViditelnostColumns(bool bCheckAll)
{
    for (int r = 0; r < grdViditelnost->rowCount(); ++r)
        if (QTableWidgetItem* it = grdViditelnost->item(r, 1))
            it->setText(bCheckAll ? QStringLiteral("A") : QStringLiteral("N"));
}

// Sends the marked columns to the writer as "FIELD=A" lines joined by \n, with the column headings
// taken from the grid's titles.
void TfmQnGrdFilter::btnExportToExcelClick()
{
    db::DataSet* ds = dataSet();
    QStringList cols;
    for (int r = 0; r < grdExportToExcel->rowCount(); ++r) {
        const QTableWidgetItem* mark = grdExportToExcel->item(r, 1);
        const QTableWidgetItem* name = grdExportToExcel->item(r, 3);
        if (mark && name && mark->text() == QLatin1String("A"))
            cols << name->text() + QStringLiteral("=A");
    }
    const QString title = u("Exportovať dáta tabuľky do Excelu...");
    if (!ds || cols.isEmpty()) {
        // An empty sheet is never what the user wanted.
        prompter().information(this, title, u("Zvoľte aspoň jeden stĺpec na export."));
        return;
    }
    QString fname = prompter().saveFileName(this, title, QDir::current().filePath(QStringLiteral("Export.xls")),
                                            QStringLiteral("Excel file (*.xls)"));
    if (fname.isEmpty())
        return;
    // A name without a suffix gets ".xls", for example "Export" becomes "Export.xls"; a name with
    // any other suffix is kept as it is.
    if (QFileInfo(fname).suffix().isEmpty())
        fname += QStringLiteral(".xls");

    // Headings follow the titles the grid shows.
    QStringList labels;
    // One heading per data set field, in field order; a field the grid has no column for gets an
    // empty heading.
    for (const auto& f : ds->fields()) {
        const TColumn* c = grdGrid->Columns().byFieldName(f.name);
        labels << (c ? c->Title.Caption : QString());
    }
    XlsExportResult res;
    // The wait cursor is restored on both the failure path and the success path.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        res = DataSetWithColsToXLS(*ds, fname, cols.join(QLatin1Char('\n')), chkExportFyzNazov->isChecked(), labels);
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        prompter().error(this, title, u("Súbor %1 sa nepodarilo zapísať.\n%2").arg(QDir::toNativeSeparators(fname),
                                                                                 QString::fromUtf8(e.what())));
        return;
    }
    QApplication::restoreOverrideCursor();
    if (res.rowsLeftOut || res.columnsLeftOut > 0) {
        QStringList parts;
        if (res.rowsLeftOut) {
            const qint64 total = ds->totalRowCount();
            // Example: a total of 20000 rows with 16000 written reports 4000 rows; when the total
            // is unknown (negative), the message says rows above 16000.
            parts << (total >= 0 ? u("%1 riadkov").arg(total - res.rowsWritten) : u("riadky nad %1").arg(res.rowsWritten));
        }
        if (res.columnsLeftOut > 0)
            parts << u("%1 stĺpcov").arg(res.columnsLeftOut);
        prompter().information(this, title,
                               u("Hárok .xls má najviac 16 383 riadkov a 256 stĺpcov; do súboru %1 sa nezapísalo: %2.")
                                   .arg(QDir::toNativeSeparators(fname), parts.join(u(" a "))));
    }
    // The file is opened only after a successful write.
    if (chkOpenAfterSave->isChecked())
        OpenXLSFileName(fname);
}

// ------------------------------------------------------------------ SQL text

namespace {
// Indexed by the clause value, so the eight names must follow the order of TSqlSelectClause from
// sclSelect to sclOption.
const char* const kClauseNames[8] = {"Select", "Into", "From", "Where", "GroupBy", "Having", "OrderBy", "Option"};

// A clause of every part of a command joined by UNION: ORDER BY and OPTION
// belong to the whole command and live in its last part.
QString clauseOfAllParts(const QString& sql, TSqlSelectClause clause)
{
    // Example: for "A UNION B", WHERE gives the WHERE of A, a "-- UNION" line, then the WHERE of
    // B; parts with an empty clause are skipped.
    TSelectParser parser;
    parser.Command = sql;
    const TUnionParts parts = parser.GetUnionParts();
    const int n = int(parts.Subselects.size());
    if (clause == sclOrderBy || clause == sclOption || n <= 1)
        return parser.GetClause(clause, clause == sclOrderBy || clause == sclOption ? n - 1 : 0);
    QStringList out;
    for (int i = 0; i < n; ++i) {
        const QString c = parser.GetClause(clause, i);
        if (c.trimmed().isEmpty())
            continue;
        out << c.trimmed();
        // Connector i sits between part i and part i + 1, so the last part never adds one.
        if (i + 1 < n && !parts.Connectors[i].isEmpty())
            out << QStringLiteral("-- ") + parts.Connectors[i].trimmed();
    }
    return out.join(QLatin1Char('\n'));
}
} // namespace

// Rebuilds the tree: the root shows the whole statement, and there is one child for each clause
// that is not empty in any part.
void TfmQnGrdFilter::GetClauseForLstSQLText()
{
    tvSQLText->clear();
    auto* root = new QTreeWidgetItem(tvSQLText, {u("<Všetko>")});
    root->setIcon(0, style()->standardIcon(QStyle::SP_FileDialogContentsView));
    const QString sql = sqlText();
    if (!sql.trimmed().isEmpty()) {
        for (int c = sclSelect; c <= sclOption; ++c) {
            if (clauseOfAllParts(sql, TSqlSelectClause(c)).trimmed().isEmpty())
                continue;
            auto* node = new QTreeWidgetItem(root, {QString::fromLatin1(kClauseNames[c])});
            node->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
        }
    }
    root->setExpanded(true);
}

void TfmQnGrdFilter::lstSQLTextClick()
{
    try {
        const QList<QTreeWidgetItem*> sel = tvSQLText->selectedItems();
        if (sel.isEmpty())
            return;
        const QString node = sel.first()->text(0).trimmed();
        const QString sql = sqlText();
        // The root node shows the statement unchanged rather than a clause.
        if (node == u("<Všetko>")) {
            memSQLText->setPlainText(sql);
            return;
        }
        for (int c = sclSelect; c <= sclOption; ++c)
            if (node == QLatin1String(kClauseNames[c])) {
                memSQLText->setPlainText(clauseOfAllParts(sql, TSqlSelectClause(c)).trimmed());
                return;
            }
    } catch (...) {
        // a statement the parser cannot read leaves the text box as it was
    }
}

} // namespace movaro
