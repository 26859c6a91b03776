/*
 * Tests how ApplyOrderAndFactorModes fills a MeridianModel from an order mode, a custom order, a
 * factor mode and custom factors. The model maps each of 24 measuring positions to a slot and a
 * meridian. As the SlotOf checks show, slots 1–6 and 7–12 hold meridians 1–6 on the left and right
 * side, and slots 13–18 and 19–24 hold meridians 7–12 the same way. Factors scale measured values
 * through CorrectedValue. The free lookups for side, limb, picture file name and grade colour are
 * checked against each other and against fixed cases.
 */
#include "base/MeridianModel.h"

#include <QtTest>

class TestMeridianModel : public QObject {
  Q_OBJECT
  static std::array<int, 13> identity() {
    // Index 0 is unused; entries 1–12 name the meridians in measuring order, here the table order.
    std::array<int, 13> o{};
    for (int i = 1; i <= 12; ++i)
      o[i] = i;
    return o;
  }
  // All-1.0 custom factors, so a custom factor mode leaves values unchanged unless a test fills
  // other numbers.
  static MeridianArray ones() {
    MeridianArray f;
    f.fill(1.0);
    return f;
  }

private slots:
  void tableOrderIsIdentity() {
    MeridianModel m;
    ApplyOrderAndFactorModes(m, 0, identity(), 0, ones());
    for (int p = 1; p <= 24; ++p)
      QCOMPARE(m.PositionSlot[p], p);
    // Position p reads meridian ((p−1) mod 6)+1 in the hand half (p ≤ 12) and that plus 6 in the
    // foot half. For example, position 14 gives (13 mod 6)+1 = 2, plus 6 = meridian 8.
    const int expected[25] = {0, 1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 7, 8, 9, 10, 11, 12};
    for (int p = 1; p <= 24; ++p)
      QCOMPARE(m.PositionMeridian[p], expected[p]);
  }

  void pairedOrder() {
    MeridianModel m;
    // In order mode 1, the second position of each six-slot block is that block's sixth slot, so
    // meridian 6 in the hand blocks and meridian 12 in the foot blocks are measured second.
    ApplyOrderAndFactorModes(m, 1, identity(), 0, ones());
    QCOMPARE(m.PositionSlot[2], 6);
    QCOMPARE(m.PositionSlot[8], 12);
    QCOMPARE(m.PositionSlot[14], 18);
    QCOMPARE(m.PositionSlot[20], 24);
    QCOMPARE(m.OrderPairs[2].left, 6);
    QCOMPARE(m.OrderPairs[2].right, 12);
    QCOMPARE(m.PositionMeridian[14], 12);
  }

  void customOrder_data() {
    QTest::addColumn<QList<int>>("order");
    QTest::addColumn<QList<int>>("expectedMeasuringOrder");
    QTest::newRow("default custom = table order") << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}
                                                  << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    QTest::newRow("reversed") << QList<int>{12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}
                              << QList<int>{12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
    // An invalid custom order, whether a repeated meridian or one outside 1–12, is replaced whole
    // by the table order rather than repaired.
    QTest::newRow("repeated meridian falls back") << QList<int>{1, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}
                                                  << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    QTest::newRow("out of range falls back") << QList<int>{0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13}
                                             << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  }
  void customOrder() {
    QFETCH(QList<int>, order);
    QFETCH(QList<int>, expectedMeasuringOrder);
    std::array<int, 13> o{};
    for (int i = 0; i < 12; ++i)
      o[i + 1] = order[i];
    MeridianModel m;
    ApplyOrderAndFactorModes(m, 2, o, 0, ones());
    for (int i = 1; i <= 12; ++i)
      QCOMPARE(m.MeasuringOrder[i], expectedMeasuringOrder[i - 1]);
    // Every slot is measured exactly once.
    std::array<int, 25> seen{};
    // Counts how often each slot is measured; index 0 would collect any position left unassigned.
    for (int p = 1; p <= 24; ++p)
      ++seen[m.PositionSlot[p]];
    for (int s = 1; s <= 24; ++s)
      QCOMPARE(seen[s], 1);
  }

  void footMeridianInHandBlockKeepsItsSlots() {
    // Meridians 1 and 7 are swapped in the custom order, so a foot meridian is measured first.
    std::array<int, 13> o = {0, 7, 2, 3, 4, 5, 6, 1, 8, 9, 10, 11, 12};
    MeridianModel m;
    ApplyOrderAndFactorModes(m, 5, o, 0, ones());
    // Meridian 7 takes positions 1 and 7 but keeps its own slots 13 and 19, and meridian 1 moves
    // to position 13.
    QCOMPARE(m.PositionSlot[1], 13); // left SP measured first
    QCOMPARE(m.PositionSlot[7], 19);
    QCOMPARE(m.PositionSlot[13], 1); // left LU in the foot block
    // Position 7 starts the second half of the first six-position block, which is the right side.
    QCOMPARE(int(SideOfPosition(7)), int(Side::Right));
  }

  void factors() {
    MeridianModel m;
    ApplyOrderAndFactorModes(m, 0, identity(), 0, ones());
    QCOMPARE(m.MeridianFactor[1], 0.8541);
    QCOMPARE(m.MeridianFactor[12], 1.1388);
    // Slot 21 is meridian 9 on the right, and its built-in factor is 1.0.
    QCOMPARE(CorrectedValue(m, 21, 10.0), 10.0); // KI factor 1.0
    // Slot 20 is meridian 8 on the right: 10 × 1.2424 = 12.424, compared with a tolerance because
    // the product is not exact in binary.
    QVERIFY(qAbs(CorrectedValue(m, 20, 10.0) - 12.424) < 1e-12);

    // Factor mode 1 makes every factor neutral, whatever the custom array holds.
    ApplyOrderAndFactorModes(m, 0, identity(), 1, ones());
    for (int s = 1; s <= 24; ++s)
      QCOMPARE(CorrectedValue(m, s, 37.5), 37.5);

    MeridianArray custom;
    custom.fill(0.5);
    // Factor mode 7 takes the custom array: 10 × 0.5 = 5.
    ApplyOrderAndFactorModes(m, 0, identity(), 7, custom);
    QCOMPARE(CorrectedValue(m, 3, 10.0), 5.0);
  }

  void lookupsAndPictures() {
    QCOMPARE(SlotOf(Side::Right, 9), 21);
    QCOMPARE(SlotOf(Side::Left, 12), 18);
    QCOMPARE(SlotOf(Side::Right, 6), 12);
    // A name joins a picture-set prefix from the first argument, h or f for the slot's limb, and
    // the meridian's place in its limb block. For example, slot 21 is meridian 9, the third foot
    // meridian.
    QCOMPARE(PictureFileName(2, 21), QStringLiteral("GRf3.bmp"));
    QCOMPARE(PictureFileName(1, 1), QStringLiteral("PLh1.bmp"));
    QCOMPARE(PictureFileName(3, 12), QStringLiteral("CRh6.bmp"));
    QCOMPARE(PictureFileName(1, 18), QStringLiteral("PLf6.bmp"));
    for (int s = 1; s <= 24; ++s) {
      // Slot, side and meridian must round-trip for all 24 slots, and each slot's limb must agree
      // with IsFootMeridian of its meridian.
      QCOMPARE(SlotOf(SideOfSlot(s), MeridianOfSlot(s)), s);
      QCOMPARE(LimbOfSlot(s) == Limb::Foot, IsFootMeridian(MeridianOfSlot(s)));
    }
  }

  void tableTexts() {
    MeridianModel m;
    QCOMPARE(m.MeridianTable[10].Name, QStringLiteral("膀胱"));
    QCOMPARE(m.MeridianTable[3].Element, QStringLiteral("君火"));
    for (int i = 1; i <= 12; ++i)
      QCOMPARE(m.MeridianTable[i].Channel.startsWith(u"足"), IsFootMeridian(i));
    // Fixed colours for grades −1, 3 and 0.
    QCOMPARE(GradeColour(m, -1), QColor(254, 249, 141));
    QCOMPARE(GradeColour(m, 3), QColor(255, 70, 70));
    QCOMPARE(GradeColour(m, 0), QColor(145, 255, 113));
  }
};

QTEST_GUILESS_MAIN(TestMeridianModel)
#include "test_meridian_model.moc"
