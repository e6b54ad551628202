/*
 * Builds a fixed-size About dialog: a sunken panel holding an icon beside the product name,
 * version and build date, above a description and a maker line, with a centred OK button that
 * accepts the dialog. The constructor creates the widgets and layouts. FormShow fills the texts
 * that carry the version or depend on sLngType. FormShow runs at the end of the constructor and
 * again on every show, so a language change made between shows appears the next time the dialog
 * opens.
 */
#include "app/about.h"
#include "lang/langstate.h"
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace movaro {

// These constants feed the version and build date lines written by FormShow.
const QString sVersion = QStringLiteral("1.02");
const QString sVersionDate = QStringLiteral("17.02.2026");

TAboutBox::TAboutBox(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(298, 213);
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("ProgramIcon"));
    // The icon is the application style's standard network-drive icon, drawn at 57 by 57 pixels.
    icon->setPixmap(QApplication::style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(57, 57));
    lblProductName = new QLabel(QStringLiteral("Movaro"));
    lblProductName->setObjectName(QStringLiteral("lblProductName"));
    QFont f = lblProductName->font();
    f.setBold(true);
    f.setPixelSize(31);
    lblProductName->setFont(f);
    lblVersion = new QLabel;
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersionDate = new QLabel;
    lblVersionDate->setObjectName(QStringLiteral("lblVersionDate"));
    lblComments = new QLabel;
    lblComments->setObjectName(QStringLiteral("lblComments"));
    lblComments->setAlignment(Qt::AlignCenter);
    QFont cf = lblComments->font();
    cf.setPixelSize(12);
    lblComments->setFont(cf);
    lblMaker = new QLabel;
    lblMaker->setObjectName(QStringLiteral("lblMaker"));
    QLabel* maker = lblMaker;
    maker->setAlignment(Qt::AlignCenter);
    maker->setWordWrap(true);

    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    auto* names = new QVBoxLayout;
    names->addWidget(lblProductName);
    names->addWidget(lblVersion);
    names->addWidget(lblVersionDate);
    // Stretch factor 1 gives the name column all the width left beside the icon.
    top->addLayout(names, 1);
    auto* pl = new QVBoxLayout(panel);
    pl->addLayout(top);
    pl->addWidget(lblComments);
    pl->addWidget(maker);

    OKButton = new QPushButton(QStringLiteral("OK"));
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    // Clicking OK accepts the dialog, which closes it with an accepted result.
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    auto* v = new QVBoxLayout(this);
    v->addWidget(panel, 1);
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(OKButton);
    b->addStretch();
    v->addLayout(b);
    // Filling the texts here gives the labels content before the first show, as well as on it.
    FormShow();
}

void TAboutBox::FormShow()
{
    lblVersion->setText(QStringLiteral("Version %1 - for 64 bit Windows").arg(sVersion));
    lblVersionDate->setText(QStringLiteral("Build Date: %1").arg(sVersionDate));
    // Only "sk" selects the Slovak text. Any other value of sLngType, the empty one included,
    // shows English.
    lblComments->setText(sLngType == QLatin1String("sk") ? QStringLiteral("Aplikácia pre konverziu dát medzi SQL databázami")
                                                         : QStringLiteral("Application for converting data between SQL databases"));
    // The maker line follows the language as the comment line does.
    lblMaker->setText(sLngType == QLatin1String("sk") ? QStringLiteral("Vytvorili vývojári programu Movaro")
                                                      : QStringLiteral("Made by the Movaro developers"));
}

// The texts are refreshed before the base class shows the dialog, so they match the current
// language.
void TAboutBox::showEvent(QShowEvent* e)
{
    FormShow();
    QDialog::showEvent(e);
}

} // namespace movaro
