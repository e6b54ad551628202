// The user guides the build writes beside the executable, read back by a real PDF
// reader (pdftotext): every section is there, in its language, accents intact.
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// The text a reader gets out of a PDF; ligatures (the "fi" glyph) and composed
// accents made comparable with the source by compatibility normalisation.
QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed on " << pdf.toStdString() << ": " << p.readAllStandardError().toStdString()
                      << p.errorString().toStdString();
        return {};
    }
    QString text = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    return text.simplified();
}

// The headings of a Markdown guide, without their "#" marks and code marks.
QStringList headings(const QString& md)
{
    QFile f(md);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << md.toStdString();
    QStringList out;
    const QRegularExpression heading(QStringLiteral("^#{1,3} (.+)$"), QRegularExpression::MultilineOption);
    for (const QRegularExpressionMatch& m : heading.globalMatch(QString::fromUtf8(f.readAll())))
        out << m.captured(1).remove(QLatin1Char('`')).simplified();
    return out;
}

} // namespace

TEST(HelpManual, BothGuidesAreBuiltAndReadBackWithEverySectionInTheirLanguage)
{
    struct Guide { const char* lang; QStringList mustHave; };
    const Guide guides[] = {
        {"en", {"Movaro User Guide", "The server catalogue", "The mapping", "Checking the mapping before a run",
                "Running the transfer", "Batch commits", "The reject file", "Saved configurations",
                "movaro-transfer: transfers without a window", "--commit-every N", "--check", "--reject FILE"}},
        {"sk", {QString::fromUtf8("Movaro – používateľská príručka"), QString::fromUtf8("Katalóg serverov"),
                QString::fromUtf8("Výber zdroja a cieľa"), QString::fromUtf8("Definícia prevodu"),
                QString::fromUtf8("Kontrola definície pred prevodom"), QString::fromUtf8("Spustenie prevodu"),
                QString::fromUtf8("Ukladanie po dávkach"), QString::fromUtf8("Súbor vynechaných riadkov"),
                QString::fromUtf8("Uložené konfigurácie"), QString::fromUtf8("movaro-transfer: prevody bez okna"),
                "--reject"}},
    };
    for (const Guide& g : guides) {
        const QString lang = QString::fromLatin1(g.lang);
        SCOPED_TRACE(g.lang);
        const QString pdf = QStringLiteral(MOVARO_MANUAL_DIR "/Movaro_%1.pdf").arg(lang);
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "the build wrote no " << pdf.toStdString();
        EXPECT_TRUE(f.read(5) == "%PDF-");
        const QString text = pdfText(pdf);
        QStringList expected = headings(QStringLiteral(MOVARO_MANUAL_SOURCE "/%1.md").arg(lang));
        EXPECT_GE(expected.size(), 10);
        expected += g.mustHave;
        for (const QString& h : expected)
            EXPECT_TRUE(text.contains(h.normalized(QString::NormalizationForm_KC))) << "missing: " << h.toStdString();
    }
}
