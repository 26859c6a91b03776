// sova-cli calibrate: one simulated calibration as JSON.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

class TestCalibrateCli : public QObject {
  Q_OBJECT
  QByteArray m_out, m_err;
  // Runs `sova-cli calibrate` with the given arguments and keeps both output streams for the
  // checks. It returns -1 if the process does not finish within 60 s, otherwise its exit code.
  int run(const QStringList &args) {
    QProcess p;
    p.start(QStringLiteral(SOVA_BINARY_DIR "/app/sova-cli"), QStringList{"calibrate"} + args);
    if (!p.waitForFinished(60000))
      return -1;
    m_out = p.readAllStandardOutput();
    m_err = p.readAllStandardError();
    return p.exitCode();
  }
  // Output that is not a JSON object gives an empty object, so the value checks fail instead of
  // crashing.
  QJsonObject result() const { return QJsonDocument::fromJson(m_out).object(); }

private slots:
  void newerHardwareWithTrace() {
    // Seed 4 with a gain error of 15 makes the simulated instrument read 15 % high.
    QCOMPARE(run({"--simulate", "--seed", "4", "--gain-error", "15", "--trace"}), 0);
    const QJsonObject o = result();
    QCOMPARE(o.value("Result").toString(), QStringLiteral("pass"));
    QCOMPARE(o.value("Reference").toInt(), 3950);
    QCOMPARE(o.value("Attempts").toInt(), 1);
    const int gain = o.value("Gain").toInt(-1);
    QVERIFY2(gain >= 0 && gain < 100, "a reading 15 % high needs less gain"); // 100 reads true
    const QJsonObject bytes = o.value("CalibrationBytes").toObject();
    // `Before` holds the four calibration bytes read at the start. `After` must carry the final
    // gain in the second and fourth positions.
    QCOMPARE(bytes.value("Before").toArray(), QJsonArray({30, 100, 30, 100}));
    QCOMPARE(bytes.value("After").toArray(), QJsonArray({30, gain, 30, gain}));
    const QJsonArray trace = o.value("Trace").toArray();
    QStringList first;
    for (int i = 0; i < 7; ++i)
      first << trace.at(i).toObject().value("command").toString();
    // The first four commands are the register reads, then the run's opening sequence.
    QCOMPARE(first, QStringList({"R0D00", "R0E00", "R0F00", "R1000", "X0000", "N0000", "K0001"}));
    QCOMPARE(trace.last().toObject().value("command").toString(), QStringLiteral("X0000"));
    // Starting at -1 lets the first timestamp pass. After that, times must never go backwards, and
    // each probe reading must get a reply beginning with D.
    double last = -1;
    for (const QJsonValue &v : trace) {
      const QJsonObject e = v.toObject();
      QVERIFY(e.value("t").toDouble() >= last);
      last = e.value("t").toDouble();
      if (e.value("command").toString() == u"D0000")
        QVERIFY(e.value("reply").toString().startsWith(u'D'));
    }
    // The same seed calibrates the same way.
    QCOMPARE(run({"--simulate", "--seed", "4", "--gain-error", "15"}), 0);
    QCOMPARE(result().value("Gain"), o.value("Gain"));
    // Without `--trace`, the output has no `Trace` key at all.
    QVERIFY(!result().contains("Trace"));
  }

  void olderHardware() {
    QCOMPARE(run({"--simulate", "--older-hardware", "--gain-error", "-5"}), 0);
    const QJsonObject o = result();
    QCOMPARE(o.value("Result").toString(), QStringLiteral("pass"));
    QVERIFY(qAbs(o.value("Reference").toInt() - 3344) <= 3); // 3520 less 5 %
    // These keys must be present with a JSON null value. A missing key reads as undefined, which
    // `isNull` rejects.
    QVERIFY(o.value("Gain").isNull());
    QVERIFY(o.value("CalibrationBytes").isNull());
  }

  void everyAttemptAnError() {
    // An older instrument 60 % low: contact (above 1000) but every sample at most 1500.
    QCOMPARE(run({"--simulate", "--older-hardware", "--gain-error", "-60", "--max-attempts", "2"}), 0);
    const QJsonObject o = result();
    QCOMPARE(o.value("Result").toString(), QStringLiteral("error"));
    // The run stops after `--max-attempts`, here 2.
    QCOMPARE(o.value("Attempts").toInt(), 2);
    QCOMPARE(o.value("Reference").toInt(), 4000); // unchanged
  }

  void badOptions_data() {
    QTest::addColumn<QStringList>("args");
    // Every row is a bad command line that must be refused.
    QTest::newRow("no --simulate") << QStringList{};
    QTest::newRow("unknown option") << QStringList{"--simulate", "--fast"};
    QTest::newRow("gain error not a number") << QStringList{"--simulate", "--gain-error", "abc"};
    QTest::newRow("gain error out of range") << QStringList{"--simulate", "--gain-error", "-95"};
    QTest::newRow("no attempts") << QStringList{"--simulate", "--max-attempts", "0"};
    QTest::newRow("seed missing") << QStringList{"--simulate", "--seed"};
  }
  void badOptions() {
    QFETCH(QStringList, args);
    // Exit code 2 means the options were refused. Nothing may reach stdout, and stderr starts with
    // one of the two prefixes.
    QCOMPARE(run(args), 2);
    QVERIFY(m_out.isEmpty());
    QVERIFY(m_err.startsWith("sova-cli: ") || m_err.startsWith("usage:"));
  }

  void help() {
    // Unlike a refused option, help exits with 0 and writes its usage text to stdout.
    QCOMPARE(run({"--help"}), 0);
    QVERIFY(m_out.startsWith("usage: sova-cli calibrate"));
  }
};

QTEST_GUILESS_MAIN(TestCalibrateCli)
#include "test_calibrate_cli.moc"
