/*
 * Builds small localised forms whose widgets carry fixed object names and captions, so language
 * tests can apply a language and then look at the texts. KitchenForm creates a whole window in its
 * constructor: a menu, two tab pages, a group box of captioned and caption-less controls, a header
 * panel and two grids over one memory table. TableForm starts as an empty dialog, and a test fills
 * it with add<T>(). Both forms answer the LocalizedForm calls from their own fields: the window
 * itself, the module name given at construction, and a list of resource strings.
 */
#pragma once
// Small localised forms for the language tests: every kind of text-bearing
// control the language table names, under names the tests choose.
#include "ui/grid/datasetmodel.h"
#include "db/memtable.h"
#include "ui/lang/localizedform.h"
#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace movaro::test {

// qobject_cast yields nullptr for a null or non-widget parent, so the object is then created
// without a parent; the name is read as Latin-1.
template <class T>
T* named(QObject* parent, const char* name)
{
    auto* o = new T(qobject_cast<QWidget*>(parent));
    o->setObjectName(QString::fromLatin1(name));
    return o;
}

// A grid class of our own, standing in for a derived grid.
class DerivedGrid : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;
};

// A main window with a menu (sub-menu, separator), two tab pages, group boxes,
// labels, buttons with hints, check and radio buttons, a plain data grid over a
// memory table, a derived grid, a header panel and an editor without text.
class KitchenForm : public QMainWindow, public LocalizedForm {
public:
    // The module defaults to "Kitchen" and is only stored; moduleName() returns it unchanged.
    explicit KitchenForm(QString module = QStringLiteral("Kitchen")) : module_(std::move(module))
    {
        setObjectName(QStringLiteral("FormK"));
        setWindowTitle(QStringLiteral("Kuchyňa"));
        menuFile = named<QMenu>(this, "mnuFile");
        menuFile->setTitle(QStringLiteral("&Súbor"));
        menuBar()->addMenu(menuFile);
        actOpen = new QAction(QStringLiteral("Otvoriť"), this);
        actOpen->setObjectName(QStringLiteral("actOpen"));
        menuFile->addAction(actOpen);
        // The separator is itself an action, and giving it a name lets it be found by name like
        // the others.
        QAction* sep = menuFile->addSeparator();
        sep->setObjectName(QStringLiteral("N1"));
        actExit = new QAction(QStringLiteral("Koniec"), this);
        actExit->setObjectName(QStringLiteral("actExit"));
        menuFile->addAction(actExit);

        tabs = named<QTabWidget>(this, "pgcMain");
        setCentralWidget(tabs);
        // The pages are created without a parent; addTab puts them inside the tab widget, which
        // then owns them.
        page1 = named<QWidget>(nullptr, "tsFirst");
        page2 = named<QWidget>(nullptr, "tsSecond");
        tabs->addTab(page1, QStringLiteral("&Prvá"));
        tabs->addTab(page2, QStringLiteral("Druhá"));
        auto* lay = new QVBoxLayout(page1);
        group = named<QGroupBox>(page1, "GroupBox1");
        group->setTitle(QStringLiteral("Skupina: "));
        lay->addWidget(group);
        auto* gl = new QVBoxLayout(group);
        label = named<QLabel>(group, "Label1");
        label->setText(QStringLiteral("Popis"));
        gl->addWidget(label);
        // Left without text, so it covers a label with an empty caption.
        emptyLabel = named<QLabel>(group, "Label2");
        gl->addWidget(emptyLabel);
        button = named<QToolButton>(group, "btnRun");
        button->setText(QStringLiteral("&Štart"));
        button->setToolTip(QStringLiteral("Spustenie"));
        gl->addWidget(button);
        // Carries only a tooltip and no text, so it covers a hint with no caption.
        hintOnly = named<QToolButton>(group, "btnOpen");
        hintOnly->setToolTip(QStringLiteral("Otvoriť konfiguráciu"));
        gl->addWidget(hintOnly);
        okButton = named<QPushButton>(group, "BitBtn1");  // a push button: never collected
        okButton->setText(QStringLiteral("&Ok"));
        gl->addWidget(okButton);
        check = named<QCheckBox>(group, "chkSql");
        check->setText(QStringLiteral("Tabuľka z SQL"));
        gl->addWidget(check);
        radio = named<QRadioButton>(group, "RadioButton1");
        radio->setText(QStringLiteral("Priradiť"));
        gl->addWidget(radio);
        edit = named<QLineEdit>(group, "edtName");
        // The line edit's text is the field's content, not a caption.
        edit->setText(QStringLiteral("not a caption"));
        gl->addWidget(edit);
        header = named<QFrame>(page2, "hdrPanel");
        // This label has no object name, unlike every other captioned control here.
        headerLabel = new QLabel(QStringLiteral("Hlavička"), header);

        // Two string fields. Only column 1 gets a custom title below, so column 0 keeps the title
        // the model gives it by default.
        table.setFieldDefs({db::FieldDef{QStringLiteral("Name"), db::ftString, 20},
                            db::FieldDef{QStringLiteral("NAME2"), db::ftString, 20}});
        // The table is opened before either model is bound to it.
        table.open();
        model.setDataSet(&table);
        model.setColumnTitle(1, QStringLiteral("Druhé meno"));
        grid = named<QTableView>(page2, "DBGrid1");
        grid->setModel(&model);
        // The second grid uses its own model over the same table, and that model gets no column
        // title.
        derived = new DerivedGrid(page2);
        derived->setObjectName(QStringLiteral("qngOther"));
        otherModel.setDataSet(&table);
        derived->setModel(&otherModel);

        // rsTwice appears twice with different texts, so the list holds a duplicate key.
        list = {{QStringLiteral("rsHello"), QStringLiteral("Ahoj")},
                {QStringLiteral("rsTwice"), QStringLiteral("raz")},
                {QStringLiteral("rsTwice"), QStringLiteral("dva")}};
    }
    // Unbinds both models from the table in the body, while every member and child widget is still
    // alive.
    ~KitchenForm() override
    {
        model.setDataSet(nullptr);
        otherModel.setDataSet(nullptr);
    }

    QWidget* formWidget() override { return this; }
    QString moduleName() const override { return module_; }
    TAResStr& resStr() override { return list; }

    // The fields are public so tests can reach each widget directly.
    QString module_;
    QMenu* menuFile;
    QAction *actOpen, *actExit;
    QTabWidget* tabs;
    QWidget *page1, *page2;
    QGroupBox* group;
    QLabel *label, *emptyLabel, *headerLabel;
    QToolButton *button, *hintOnly;
    QPushButton* okButton;
    QCheckBox* check;
    QRadioButton* radio;
    QLineEdit* edit;
    QFrame* header;
    // Declared before both models, so it is constructed before them and destroyed after them.
    db::MemTable table;
    DataSetModel model;
    DataSetModel otherModel;
    QTableView* grid;
    DerivedGrid* derived;
    TAResStr list;
};

// A dialog with the components of one built-in table, carrying no texts of its
// own: applying a language gives it every text.
class TableForm : public QDialog, public LocalizedForm {
public:
    // The QVBoxLayout created with this as its parent becomes the dialog's layout, and add() later
    // reads it back through layout().
    TableForm(const char* formName, QString module) : module_(std::move(module))
    {
        setObjectName(QString::fromLatin1(formName));
        new QVBoxLayout(this);
    }
    // Creates a child of the dialog with the given object name and appends it to the layout, so
    // widgets appear in the order of the calls.
    template <class T>
    T* add(const char* name)
    {
        T* w = named<T>(this, name);
        layout()->addWidget(w);
        return w;
    }
    QWidget* formWidget() override { return this; }
    QString moduleName() const override { return module_; }
    TAResStr& resStr() override { return list; }
    QString module_;
    TAResStr list;
};

} // namespace movaro::test
