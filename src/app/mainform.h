#pragma once
// TForm1: the transfer workbench, the program's one main window.
#include "ui/lang/localizedform.h"
#include <QElapsedTimer>
#include <QMainWindow>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QTabWidget;
class QTableView;
class QToolButton;
class QWidget;
class QAction;
class QFrame;
class QSpinBox;
class QTimer;

#include <functional>

namespace movaro {

namespace db { class Query; class DriverConnection; }
class SideWorker;
class TQnSuperGrid;
class TransferRunner;
struct TransferResult;
struct TransferSetup;

// Re-entry guard of RefreshTable.
extern bool bNevolajMaDvaKrat;

// Thrown by a step that waited for a side when the user cancelled the wait.
struct SideCancelled {};

class TForm1 : public QMainWindow, public LocalizedForm {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // LocalizedForm
    QWidget* formWidget() override { return this; }
    QString moduleName() const override { return QStringLiteral("Main"); }
    TAResStr& resStr() override { return ResStr; }

    // The window's message list (six entries, see ResStrCreate).
    TAResStr ResStr;
    void ResStrCreate();

    // Start-up steps, run once when the window is first shown.
    void FormShow();
    // The program's command line (tests set their own before showing the window).
    QStringList commandLine;

    // -- main menu
    QMenu* Subor1 = nullptr;
    QAction* Otvorit1 = nullptr;
    QAction* Ulozit1 = nullptr;
    QMenu* NastavitJazyk1 = nullptr;
    QAction* Anglictina1 = nullptr;
    QAction* Slovencina1 = nullptr;
    QAction* Koniec1 = nullptr;
    QMenu* Pomocnik = nullptr;
    QAction* MovaroPomocnik1 = nullptr;
    QAction* OAplikacii = nullptr;

    QTabWidget* pgcMain = nullptr;
    QWidget* tsPrevodDat = nullptr;
    QWidget* tsPriebeh = nullptr;

    // -- tool panel
    QFrame* pnlToolBar = nullptr;
    QToolButton* btnOpen = nullptr;
    QToolButton* btnSave = nullptr;
    QToolButton* btnExportToDlpCode = nullptr;
    QToolButton* btnLngText = nullptr;
    QToolButton* btn1 = nullptr;
    QToolButton* btn2 = nullptr;
    QToolButton* btnRun = nullptr;
    QToolButton* btnDelete = nullptr;

    // -- source side
    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label11 = nullptr;
    QComboBox* cmbServerNameSrc = nullptr;
    QToolButton* SpeedButton17 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* lblDriverSrc = nullptr;
    QLabel* Label49 = nullptr;
    QComboBox* cmbDbNameSrc = nullptr;
    QLineEdit* edtDbNameSrc = nullptr;
    QCheckBox* chkTblFromSQLSrc = nullptr;
    QToolButton* btnSQLTextSrc = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QLabel* Label14 = nullptr;

    // -- target side
    QGroupBox* GroupBox2 = nullptr;
    QLabel* Label12 = nullptr;
    QComboBox* cmbServerNameDst = nullptr;
    QToolButton* btnGetServerDst = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* lblDriverDst = nullptr;
    QLabel* Label50 = nullptr;
    QComboBox* cmbDbNameDst = nullptr;
    QLineEdit* edtDbNameDst = nullptr;
    QCheckBox* chkTblFromSQLDst = nullptr;
    QToolButton* btnSqlTextDst = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* ComboBox4 = nullptr;

    // -- mapping
    QGroupBox* GroupBox3 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label47 = nullptr;
    QLabel* Label48 = nullptr;
    QLabel* Label15 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QListWidget* ListBox2 = nullptr;
    QListWidget* ListBox3 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QToolButton* SpeedButton5 = nullptr;
    QToolButton* SpeedButton6 = nullptr;

    // -- grids and statements
    QGroupBox* GroupBox4 = nullptr;
    TQnSuperGrid* DBGrid1 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QGroupBox* GroupBox5 = nullptr;
    TQnSuperGrid* DBGrid2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label3 = nullptr;
    // Rows each grid holds ("50+" while more wait on the server).
    QLabel* lblRowCountSrc = nullptr;
    QLabel* lblRowCountDst = nullptr;
    QGroupBox* grpSqlTextSrc = nullptr;
    QPlainTextEdit* memSQLTextSrc = nullptr;
    QGroupBox* grpSqlTextDst = nullptr;
    QPlainTextEdit* memSQLTextDst = nullptr;

    // -- progress
    QFrame* pnlProgress = nullptr;  // where lblPriebeh and PBar2 sit on the first tab
    QLabel* lblPriebeh = nullptr;
    QProgressBar* PBar2 = nullptr;

    // -- second tab
    QGroupBox* grpPriebeh = nullptr;
    QFrame* pnlToolBarPr = nullptr;
    QToolButton* btnRunPriebeh = nullptr;
    QToolButton* btnDelPriebeh = nullptr;
    QPlainTextEdit* memPriebeh = nullptr;
    QFrame* pnlBottom = nullptr;

    // -- workbench (server, database and table of each side; mapping)
    void RefreshTable(const QString& aPart, bool bHardRefresh);
    // Starts listing the tables; the list is filled, and `then` runs, when the
    // server has answered (see sideBusy).
    void NaplnCmbToTableNames(QComboBox* cmb, db::Query& quQuery, bool bChecked, bool bSrc,
                              const QString& aDatabaseName, const QString& aIdDriver,
                              std::function<void()> then = {});

    // -- server calls off the window's thread (workbench.cpp)
    // Connecting, listing databases or tables and opening a table run on the
    // side's worker; the handlers return at once and their remaining steps run
    // when the server has answered. Meanwhile the side shows what it waits for in
    // lblBusySrc/lblBusyDst, its database and table controls are disabled, and
    // btnCancelSrc/btnCancelDst drops the wait.
    bool sideBusy(bool src) const;
    bool busy() const { return sideBusy(true) || sideBusy(false); }
    // Leaves the side as a failure would, without a message.
    void cancelSide(bool src);
    SideWorker* sideWorker(bool src) const;
    QLabel* lblBusySrc = nullptr;
    QLabel* lblBusyDst = nullptr;
    QToolButton* btnCancelSrc = nullptr;
    QToolButton* btnCancelDst = nullptr;
    static QString GetNameFieldX(db::Query& quQuery);

    // -- configuration files, target deletion, code export (configcommands.cpp)
    // Rows per committed transaction of a run, saved as the setting CommitEvery.
    int commitEvery = 0;
    // Restores the saved configuration step by step as Open does; false when a
    // step failed (its error has been shown and the later steps did not run).
    bool openConfiguration();
    // Puts lblPriebeh and PBar2 onto the progress tab's bottom panel.
    void moveProgressToProgressTab();

    // -- transfer run (transfercommands.cpp)
    QToolButton* btnStop = nullptr;          // next to btnRun
    QToolButton* btnStopPriebeh = nullptr;   // on the progress tab
    QLabel* lblCommitEvery = nullptr;
    QSpinBox* spnCommitEvery = nullptr;      // rows per committed batch; 0: each row on its own
    // On a bad row: stop (unchecked) or skip it into the reject file.
    QCheckBox* chkRejectFile = nullptr;
    QLineEdit* edtRejectFile = nullptr;
    QToolButton* btnRejectFile = nullptr;    // chooses the file
    // The reject file of the next run (saved as RejectFile); empty: a bad row stops it.
    QString rejectFile;
    // The file a run writes skipped rows to, from the two controls; empty when off.
    QString rejectFileOfRun() const;
    TransferRunner* transferRunner = nullptr;
    // The run tables of the last run, per mapping entry: source field (or
    // constant) index, target field index, conversion code.
    QList<qint32> iPole1, iPole2, iPole3;

    // -- mapping check (mappingcheckdialog.cpp)
    QToolButton* btnCheckMapping = nullptr;  // on the mapping panel
    // The run's set-up from the window's sides, mapping and settings.
    TransferSetup currentTransferSetup();
    // Checks the mapping and shows what it found. Before a run the list is shown
    // only when there is something in it, and the answer says whether to run;
    // on demand it is always shown.
    bool showMappingCheck(const TransferSetup& s, bool beforeRun);
signals:
    // No side waits for a server any more.
    void idle();

public slots:
    void cmbServerNameSrcChange();
    void cmbServerNameDstChange();
    void cmbDbNameSrcChange();
    void cmbDbNameDstChange();
    void ComboBox2Click();
    void ComboBox4Click();
    void chkTblFromSQLSrcClick();
    void chkTblFromSQLDstClick();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton5Click();
    void SpeedButton6Click();
    void btn1Click();
    void btn2Click();
    void btnLngTextClick();
    void Koniec1Click();
    void MovaroPomocnik1Click();
    void OAplikaciiClick();
    void btnRunClick();
    void btnRunPriebehClick();
    void btnStopClick();
    void btnCheckMappingClick();
    void btnRejectFileClick();
    void btnSaveClick();
    void btnOpenClick();
    void btnDeleteClick();
    void btnDelPriebehClick();
    void btnExportToDlpCodeClick();
    // The catalogue buttons beside the two server lists (servercommands.cpp).
    void SpeedButton17Click();
    void btnGetServerDstClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    struct Side;
    Side side(bool src);
    enum class SideJobKind { List, OpenTable };
    struct SideTask {
        SideWorker* worker = nullptr;
        SideJobKind kind = SideJobKind::List;
        QString status;
        QElapsedTimer waited;
        QTimer* clock = nullptr;  // counts the seconds waited in the status text
        QList<QPair<QObject*, bool>> enabledBefore;
    };
    SideTask& task(bool src) { return tasks_[src ? 0 : 1]; }
    const SideTask& task(bool src) const { return tasks_[src ? 0 : 1]; }
    SideTask tasks_[2];
    int busySides_ = 0;
    QList<QPair<QObject*, bool>> enabledBeforeBusy_;
    // Steps that wait for their side (restoring a configuration) take its failure
    // instead of the message box.
    int awaiting_ = 0;
    QStringList awaitedFailures_;
    bool awaitedCancel_ = false;
    void buildSideTasks();
    void sideJob(bool src, SideJobKind kind, const QString& status,
                 std::function<void(db::DriverConnection&)> work, std::function<void()> done,
                 std::function<QString(const QString&)> errorText = {});
    void sideFailed(bool src, const QString& text);
    void sideBusyChanged(bool src, bool busy);
    // Waits (letting the loop run) until neither side waits for a server; throws
    // the failure of a step met meanwhile, or SideCancelled.
    void awaitSides();
    void serverChange(bool src);
    void databaseChange(bool src);
    void tableOpen(bool src);
    void checkToggle(bool src);
    void pairSelected(bool checkTypes);
    void connectWorkbench();
    void connectTransfer();
    void setTransferRunning(bool running);
    void transferFinished(const TransferResult& result);
    QList<QPair<QObject*, bool>> enabledBeforeRun_;
    // A line the next run's log starts with (the restored configuration).
    QString runPreface_;
    // "... was restored from <file>" for the progress tab's Run and Delete.
    QString restoredLine() const;
    // Grids whose open statement was ended for a run: shown again after it.
    QList<db::Query*> releasedForRun_;
    void connectConfigCommands();
    void connectCatalogueButtons();
    // Opens the catalogue dialog for one side; OK there makes its server the side's.
    void catalogueButton(bool src);
public:
    // Fills both server lists from the catalogue, each keeping the server it had
    // selected when the catalogue still has it.
    void fillServerLists();
private:
    void restoreConfiguration();
    // Runs a handler; an error that escapes it is shown in a message box with its
    // own text, and the window goes on.
    template <class F> void guarded(F&& f);
    void buildMenu();
    QWidget* buildTransferTab();
    QWidget* buildProgressTab();
    QGroupBox* buildSide(bool src);
    QGroupBox* buildMapping();
    bool shown_ = false;
};

// The one main window (set by the program entry).
extern TForm1* Form1;

} // namespace movaro
