#include "delivery/Scrambling.h"

#include <QTest>

// The scrambling of the delivery settings file. Under the key "sova" the sum of
// the key's codes is S = 115 + 111 + 118 + 97 = 441, and the rotation of a byte
// follows the key character at its position: s 556 mod 8 = 4, o 552 mod 8 = 0,
// v 559 mod 8 = 7, a 538 mod 8 = 2. Saving rotates odd positions right and even
// positions left, so positions 1 to 4 (and again 5 to 8) are rotated right 4,
// not at all, right 7 (left 1) and left 2.
class tst_Scrambling : public QObject
{
    Q_OBJECT

private slots:
    void rotateBits_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("amount");
        QTest::addColumn<int>("expected");
        QTest::newRow("right 1 wraps the low bit") << 0x01 << 1 << 0x80;
        QTest::newRow("left 1 wraps the high bit") << 0x80 << -1 << 0x01;
        QTest::newRow("zero") << 0xA5 << 0 << 0xA5;
        QTest::newRow("8 is a whole turn") << 0x81 << 8 << 0x81;
        QTest::newRow("9 is right 1") << 0x81 << 9 << 0xC0;
        QTest::newRow("-9 is left 1") << 0x81 << -9 << 0x03;
        QTest::newRow("right 7 is left 1") << 0x01 << 7 << 0x02;
        QTest::newRow("nibbles swap") << 0x12 << 4 << 0x21;
        QTest::newRow("key s, odd position") << 0xB4 << 556 << 0x4B;
        QTest::newRow("key a, even position") << 0xB4 << -538 << 0xD2; // 1011 0100 -> 1101 0010
    }
    void rotateBits()
    {
        QFETCH(int, value);
        QFETCH(int, amount);
        QFETCH(int, expected);
        QCOMPARE(int(RotateBits(quint8(value), amount)), expected);
    }

    // "PRENOS;Č" in windows-1250 is 50 52 45 4E 4F 53 3B C8:
    //   1 P 0101 0000 right 4 -> 0000 0101 05     5 O 0100 1111 right 4 -> 1111 0100 F4
    //   2 R unchanged             52              6 S unchanged             53
    //   3 E 0100 0101 left 1  -> 1000 1010 8A     7 ; 0011 1011 left 1  -> 0111 0110 76
    //   4 N 0100 1110 left 2  -> 0011 1001 39     8 Č 1100 1000 left 2  -> 0010 0011 23
    void knownText()
    {
        const QByteArray plain = QByteArray::fromHex("50 52 45 4E 4F 53 3B C8");
        const QByteArray scrambled = QByteArray::fromHex("05 52 8A 39 F4 53 76 23");
        QCOMPARE(EncryptionWithPassword(plain, QStringLiteral("sova"), true).toHex(' '),
                 scrambled.toHex(' '));
        QCOMPARE(EncryptionWithPassword(scrambled, QStringLiteral("sova"), false).toHex(' '),
                 plain.toHex(' '));
    }

    // Every byte value at every position of the key, odd and even.
    void roundTripOfEveryByte()
    {
        QByteArray plain;
        for (int value = 0; value < 256; ++value)
            plain.append(4, char(value));
        const QByteArray scrambled = EncryptionWithPassword(plain, QStringLiteral("sova"), true);
        QCOMPARE(scrambled.size(), plain.size());
        QCOMPARE(EncryptionWithPassword(scrambled, QStringLiteral("sova"), false), plain);
        // The key's "o" rotates by 0: those bytes stay as they are.
        for (qsizetype i = 1; i < plain.size(); i += 4)
            QCOMPARE(scrambled.at(i), plain.at(i));
    }

    void emptyText()
    {
        QVERIFY(EncryptionWithPassword({}, QStringLiteral("sova"), true).isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_Scrambling)
#include "tst_scrambling.moc"
