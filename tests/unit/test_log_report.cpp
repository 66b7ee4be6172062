#include <QtTest>

#include "control/log_report.h"
#include "core/core_log_buffer.h"
#include "core/log_entry.h"
#include "l10n/texts.h"

using Tone = LogEntry::Tone;
// Makes the type known to Qt's meta-type system, through which addColumn and QFETCH store values
// and check their types.
Q_DECLARE_METATYPE(Tone)
Q_DECLARE_METATYPE(std::optional<QString>)

// What the log viewer and the log report make of the core's log: colours by the first rule
// met, text without terminal escapes, the remark sent with a report, the log's running numbers.
class TestLogReport : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  void toneIsThatOfTheFirstRuleMet_data()
  {
    // The order tried is [STDERR], [STDOUT], error, warn, then start and stop. A line from
    // standard error that mentions "error" thus keeps the tone of its stream.
    QTest::addColumn<QString>("entry");
    QTest::addColumn<Tone>("tone");
    QTest::newRow("stderr") << "[2024-05-01 09:03:07] [STDERR] FATAL start service" << Tone::standardError;
    QTest::newRow("stderr mentioning error") << "[2024-05-01 09:03:07] [STDERR] error: dial tcp" << Tone::standardError;
    QTest::newRow("stdout") << "[2024-05-01 09:03:07] [STDOUT] INFO inbound/tun started" << Tone::standardOutput;
    QTest::newRow("stdout mentioning warn") << "[2024-05-01 09:03:07] [STDOUT] WARN warn: slow" << Tone::standardOutput;
    QTest::newRow("error") << "[2024-05-01 09:03:07] Process failed to start: error" << Tone::error;
    QTest::newRow("Error") << "[2024-05-01 09:03:07] Error reading" << Tone::error;
    // Matching is case-sensitive: "error" and "Error" count, "ERROR" does not.
    QTest::newRow("ERROR is not a rule") << "[2024-05-01 09:03:07] ERROR" << Tone::plain;
    QTest::newRow("error before warn") << "warn then error" << Tone::error;
    // A word is found inside a longer one too: "warning" contains "warn".
    QTest::newRow("warn") << "[2024-05-01 09:03:07] a warning" << Tone::warning;
    QTest::newRow("Warn") << "Warn: low memory" << Tone::warning;
    QTest::newRow("Starting") << "[2024-05-01 09:03:07] Starting process: velka_core run" << Tone::lifecycle;
    QTest::newRow("stopping") << "[2024-05-01 09:03:07] Process stopping" << Tone::lifecycle;
    QTest::newRow("Stopping is not a rule") << "Stopping" << Tone::plain;
    QTest::newRow("other") << "[2024-05-01 09:03:07] Process exit called" << Tone::plain;
    QTest::newRow("empty") << "" << Tone::plain;
  }

  void toneIsThatOfTheFirstRuleMet()
  {
    QFETCH(QString, entry);
    QFETCH(Tone, tone);
    QCOMPARE(LogEntry::toneOf(entry), tone);
  }

  void escapeSequencesAreDropped_data()
  {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("none") << "[STDOUT] INFO started"
                          << "[STDOUT] INFO started";
    QTest::newRow("colour") << "[STDERR] \x1b[31mFATAL\x1b[0m[0000] start"
                            << "[STDERR] FATAL[0000] start";
    QTest::newRow("several parameters") << "\x1b[1;36mINFO\x1b[0m ok"
                                        << "INFO ok";
    QTest::newRow("private mode") << "\x1b[?25lhidden cursor\x1b[?25h"
                                  << "hidden cursor";
    QTest::newRow("erase line") << "a\x1b[2Kb"
                                << "ab";
    QTest::newRow("window title") << "\x1b]0;sing-box\x07text"
                                  << "text";
    QTest::newRow("title ended by ST") << "\x1b]2;x\x1b\\text"
                                       << "text";
    QTest::newRow("two-character form") << "\x1b(Btext\x1b"
                                           "7"
                                        << "text";
    QTest::newRow("cut off at the end") << "INFO \x1b[3"
                                        << "INFO ";
    QTest::newRow("lone escape at the end") << "INFO\x1b"
                                            << "INFO";
    QTest::newRow("lines kept") << "\x1b[32mone\x1b[0m\n\x1b[32mtwo\x1b[0m\n"
                                << "one\ntwo\n";
    QTest::newRow("text beside it kept") << QStringLiteral("東京 \x1b[33m[node]\x1b[0m") << QStringLiteral("東京 [node]");
  }

  void escapeSequencesAreDropped()
  {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(LogEntry::withoutEscapes(text), shown);
  }

  void remarkJoinsIssueAndTrimmedText_data()
  {
    QTest::addColumn<std::optional<QString>>("issue");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<std::optional<QString>>("remark");
    const std::optional<QString> none;
    const QString cannotConnect = QStringLiteral("无法连接");
    QTest::newRow("issue and text") << std::optional(cannotConnect) << "  fails at night \n"
                                    << std::optional(QStringLiteral("无法连接；fails at night"));
    QTest::newRow("issue alone") << std::optional(cannotConnect) << "" << std::optional(cannotConnect);
    QTest::newRow("issue and blanks") << std::optional(cannotConnect) << " \t\n " << std::optional(cannotConnect);
    QTest::newRow("text alone") << none << "  slow  " << std::optional(QStringLiteral("slow"));
    QTest::newRow("inner blanks kept") << none << " a  b " << std::optional(QStringLiteral("a  b"));
    QTest::newRow("neither") << none << "" << none;
    QTest::newRow("blanks alone") << none << "   " << none;
  }

  void remarkJoinsIssueAndTrimmedText()
  {
    QFETCH(std::optional<QString>, issue);
    QFETCH(QString, typed);
    QFETCH(std::optional<QString>, remark);
    QCOMPARE(LogReport::joinRemark(issue, typed), remark);
  }

  void issuesAreSentInChineseWhateverTheLanguage()
  {
    Texts::load(QStringLiteral("en"));
    QStringList labels;
    QStringList texts;
    for (const LogReport::Issue &issue : LogReport::issues()) {
      labels << (Texts::current().*issue.label)();
      texts << QString::fromUtf16(issue.text);
    }
    QCOMPARE(labels, QStringList({"Connected, no internet", "Cannot connect", "Keeps disconnecting", "Very slow"}));
    QCOMPARE(texts, QStringList({QStringLiteral("连接成功但无法上网"), QStringLiteral("无法连接"), QStringLiteral("连接经常断开"),
                                 QStringLiteral("网速很慢")}));
  }

  // A reader that remembers the numbers it has shown finds what came and what went.
  void entriesKeepTheirRunningNumbers()
  {
    CoreLogBuffer log;
    // Later numbers are compared relative to this one, so the test does not depend on where
    // counting starts.
    const quint64 start = log.firstNumber();
    for (int i = 1; i <= 2001; ++i)
      log.add(QString::number(i));
    // The buffer holds 2000 entries, so the 2001st pushes out "1". "2" becomes the first, and its
    // number is start + 1.
    QCOMPARE(log.entries().size(), 2000);
    QVERIFY(log.entries().first().endsWith(QLatin1String("] 2")));
    QCOMPARE(log.firstNumber(), start + 1);
    log.clear();
    // Clearing does not restart the count: start to start + 2000 are used up, so firstNumber gives
    // the number the next entry will get. Adding "after" therefore leaves it unchanged.
    QCOMPARE(log.firstNumber(), start + 2001);
    log.add(QStringLiteral("after"));
    QCOMPARE(log.firstNumber(), start + 2001);
  }
};

QTEST_GUILESS_MAIN(TestLogReport)
#include "test_log_report.moc"
