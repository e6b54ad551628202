/*
 * Declares the about dialog, a QDialog whose labels and OK button are public pointers that start
 * null, a FormShow step beside its showEvent override, and two extern version strings that every
 * including file shares.
 */
#pragma once
// TAboutBox: version, build date and a one-line description.
#include <QDialog>

class QLabel;
class QPushButton;

namespace movaro {

extern const QString sVersion;      // "1.02"
extern const QString sVersionDate;  // "17.02.2026"

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* owner = nullptr);
    QLabel* lblProductName = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblVersionDate = nullptr;
    QLabel* lblComments = nullptr;
    QLabel* lblMaker = nullptr;
    QPushButton* OKButton = nullptr;
    void FormShow();
protected:
    void showEvent(QShowEvent* e) override;
};

} // namespace movaro
