/*
 * Table-driven tests fix the behaviour of four string helpers. GetToken picks one 1-based field
 * and ignores quotes. ListSplit splits with CSV-style double-quote rules, and ListJoin quotes only
 * what ListSplit would otherwise misread, so the two round-trip. DisplayLine reduces text to one
 * display line: it drops bidi embedding, override and isolate controls and turns each line break
 * into a space. A separate test runs GetToken over a string view with no terminator, to check it
 * stops at the string's length.
 */
#include "protocol/uStringUtils.h"
#include "support/TestSupport.h"

class TestStringUtils : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Positions are 1-based, so 0 gives an empty string. Negative positions, INT_MAX and positions
    // past the last field also give an empty string rather than failing.
    void getToken_data() {
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("token");
        QTest::newRow("a;b 0") << ";"
                               << "a;b" << 0 << "";
        QTest::newRow("a;b 1") << ";"
                               << "a;b" << 1 << "a";
        QTest::newRow("a;b 2") << ";"
                               << "a;b" << 2 << "b";
        QTest::newRow("a;b 3") << ";"
                               << "a;b" << 3 << "";
        QTest::newRow("a;b; 0") << ";"
                                << "a;b;" << 0 << "";
        QTest::newRow("a;b; 1") << ";"
                                << "a;b;" << 1 << "a";
        QTest::newRow("a;b; 2") << ";"
                                << "a;b;" << 2 << "b";
        QTest::newRow("a;b; 3") << ";"
                                << "a;b;" << 3 << "";
        QTest::newRow("negative position") << ";"
                                           << "a;b" << -1 << "";
        QTest::newRow("huge position") << ";"
                                       << "a;b" << std::numeric_limits<int>::max() << "";
        QTest::newRow("empty text 1") << ";"
                                      << "" << 1 << "";
        QTest::newRow("empty text 2") << ";"
                                      << "" << 2 << "";
        QTest::newRow("only delimiter 1") << ";"
                                          << ";" << 1 << "";
        QTest::newRow("only delimiter 2") << ";"
                                          << ";" << 2 << "";
        // Empty fields still count toward the position: in 'a;;b', position 2 is the empty middle
        // and position 3 is 'b'.
        QTest::newRow("empty middle") << ";"
                                      << "a;;b" << 2 << "";
        QTest::newRow("after empty middle") << ";"
                                            << "a;;b" << 3 << "b";
        QTest::newRow("two trailing, 2") << ";"
                                         << "a;;" << 2 << "";
        QTest::newRow("two trailing, 3") << ";"
                                         << "a;;" << 3 << "";
        QTest::newRow("leading delimiter") << ";"
                                           << ";b" << 2 << "b";
        QTest::newRow("no delimiter") << ";"
                                      << "abc" << 1 << "abc";
        // GetToken treats quotes as ordinary characters, so position 2 of '"a;b";c' is 'b"',
        // unlike ListSplit below.
        QTest::newRow("quotes mean nothing") << ";"
                                             << "\"a;b\";c" << 2 << "b\"";
        QTest::newRow("spaces kept") << ";"
                                     << " a ; b " << 2 << " b ";
        QTest::newRow("log text ends at third field") << ";"
                                                      << "Catraca 1;x;y" << 2 << "x";
        // Only the given delimiter splits: with '^', the ';' stays inside the field.
        QTest::newRow("other delimiter") << "^"
                                         << "1^2;3^4" << 2 << "2;3";
        QTest::newRow("non-ASCII")
            << ";" << QStringLiteral("Entrada é;Saída ção") << 2 << QStringLiteral("Saída ção");
    }
    // Only the first character of the delimiter column is passed, as a single QChar.
    void getToken() {
        QFETCH(QString, delimiter);
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(QString, token);
        QCOMPARE(GetToken(delimiter.at(0), text, position), token);
    }

    // fromRawData wraps part of buffer without copying and without a terminating null. The
    // constData check proves no copy was made; otherwise the test would not cover a string with no
    // terminator.
    void getTokenNeverReadsPastTheText() {
        // A text over the first four characters of a larger buffer, with no terminator of its
        // own: reading on past its end would find "d;ef".
        const QString buffer = QStringLiteral("a;bcd;ef");
        const QString text = QString::fromRawData(buffer.constData(), 4); // "a;bc"
        QCOMPARE(text.constData(), buffer.constData());
        QCOMPARE(GetToken(u';', text, 2), QStringLiteral("bc"));
        QCOMPARE(GetToken(u';', text, 3), QString());
        // Ending on the delimiter, the last field is still the text's own.
        const QString trailing = QString::fromRawData(buffer.constData(), 6); // "a;bcd;"
        // Position 3 must be empty rather than 'ef', the characters stored just past the view.
        QCOMPARE(GetToken(u';', trailing, 3), QString());
    }

    // Unlike GetToken, empty text gives no fields at all, while a lone delimiter gives two empty
    // ones. A quote opens a quoted field only at a field's start. Inside it, a doubled quote
    // stands for one literal quote and the delimiter is plain text, and an unclosed quote runs to
    // the end of the text.
    void listSplit_data() {
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("empty text") << ";"
                                    << "" << QStringList();
        QTest::newRow("one field") << ";"
                                   << "a" << QStringList{"a"};
        QTest::newRow("a;;b") << ";"
                              << "a;;b" << QStringList{"a", "", "b"};
        QTest::newRow("a;") << ";"
                            << "a;" << QStringList{"a", ""};
        QTest::newRow("lone delimiter") << ";"
                                        << ";" << QStringList{"", ""};
        QTest::newRow("leading delimiter") << ";"
                                           << ";a" << QStringList{"", "a"};
        QTest::newRow("spaces kept") << ";"
                                     << " a ; b " << QStringList{" a ", " b "};
        QTest::newRow("quoted delimiter") << ";"
                                          << "\"a;b\";c" << QStringList{"a;b", "c"};
        QTest::newRow("doubled quote") << ";"
                                       << "\"say \"\"hi\"\"\";x" << QStringList{"say \"hi\"", "x"};
        QTest::newRow("empty quoted") << ";"
                                      << "\"\"" << QStringList{""};
        QTest::newRow("quoted then trailing delimiter") << ";"
                                                        << "\"a\";" << QStringList{"a", ""};
        QTest::newRow("unclosed quote runs to end") << ";"
                                                    << "\"a;b" << QStringList{"a;b"};
        QTest::newRow("quote inside a field is plain") << ";"
                                                       << "a\"b;c" << QStringList{"a\"b", "c"};
        // Text after a closing quote starts a new field without any delimiter, so '"a"b;c' splits
        // into a, b and c.
        QTest::newRow("text after closing quote") << ";"
                                                  << "\"a\"b;c" << QStringList{"a", "b", "c"};
        // This is an opening quote, then a, then a doubled quote; the field ends unclosed at the
        // end of the text, giving a".
        QTest::newRow("doubled quote at the end") << ";"
                                                  << "\"a\"\"" << QStringList{"a\""};
        QTest::newRow("caret entry")
            << "^"
            << "7^Catraca 7^10.0.0.7:3000^1^Facial^Entrada"
            << QStringList{"7", "Catraca 7", "10.0.0.7:3000", "1", "Facial", "Entrada"};
        QTest::newRow("caret inside quoted entry field")
            << "^"
            << "1^\"a^b\"^c" << QStringList{"1", "a^b", "c"};
    }
    void listSplit() {
        QFETCH(QString, delimiter);
        QFETCH(QString, text);
        QFETCH(QStringList, fields);
        QCOMPARE(ListSplit(delimiter.at(0), text), fields);
    }

    // A field is quoted only if it holds the delimiter or a quote, or if it is the only field and
    // empty. That lone case gives '""', so splitting it returns one empty field instead of an
    // empty list. Other delimiters and spaces are left unquoted.
    void listJoin_data() {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("text");
        QTest::newRow("no fields") << QStringList() << "";
        QTest::newRow("lone empty field") << QStringList{""} << "\"\"";
        QTest::newRow("plain") << QStringList{"1", "1", "60000", "0", "120000"}
                               << "1;1;60000;0;120000";
        QTest::newRow("empty fields") << QStringList{"", "a", ""} << ";a;";
        QTest::newRow("delimiter quoted") << QStringList{"a;b", "c"} << "\"a;b\";c";
        QTest::newRow("quote doubled") << QStringList{"say \"hi\""} << "\"say \"\"hi\"\"\"";
        QTest::newRow("other delimiter not quoted") << QStringList{"a^b"} << "a^b";
        QTest::newRow("spaces not quoted") << QStringList{" a "} << " a ";
    }
    void listJoin() {
        QFETCH(QStringList, fields);
        QFETCH(QString, text);
        QCOMPARE(ListJoin(u';', fields), text);
        // Whatever is joined splits back unchanged.
        QCOMPARE(ListSplit(u';', text), fields);
    }

    // Markup, ordinary right-to-left letters and characters outside the BMP pass through
    // unchanged. The nine embedding, override and isolate controls U+202A to U+202E and U+2066 to
    // U+2069 are removed, so an override no longer reverses how the following text is shown. The
    // left-to-right and right-to-left marks stay.
    void displayLine_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("plain") << "Catraca Norte"
                               << "Catraca Norte";
        QTest::newRow("markup stays text") << "<b>x</b><img src=a>"
                                           << "<b>x</b><img src=a>";
        QTest::newRow("right-to-left letters stay")
            << QStringLiteral("Portão \u05E9\u05DC\u05D5\u05DD")
            << QStringLiteral("Portão \u05E9\u05DC\u05D5\u05DD");
        QTest::newRow("outside the BMP stays")
            << QStringLiteral("A \U0001F6AA B") << QStringLiteral("A \U0001F6AA B");
        QTest::newRow("override reads as stored")
            << QStringLiteral("Catraca \u202EetroN") << QStringLiteral("Catraca etroN");
        // addRow names each row by the control's code point, so a failing row shows which
        // character was not removed.
        for (const char16_t control : {u'\u202A', u'\u202B', u'\u202C', u'\u202D', u'\u202E',
                                       u'\u2066', u'\u2067', u'\u2068', u'\u2069'}) {
            QTest::addRow("U+%04X dropped", unsigned(control))
                << u"a"_qs + QChar(control) + u"b"_qs << "ab";
        }
        QTest::newRow("marks that only lean stay")
            << QStringLiteral("a\u200Eb\u200Fc") << QStringLiteral("a\u200Eb\u200Fc");
        // Each line break becomes exactly one space: CR LF counts as one break and LF CR as two.
        // VT, FF, NEL, LS and PS count as breaks too, and breaks at either end are replaced rather
        // than trimmed.
        QTest::newRow("LF") << "Catraca\nNorte"
                            << "Catraca Norte";
        QTest::newRow("CR LF is one break") << "Catraca\r\nNorte"
                                            << "Catraca Norte";
        QTest::newRow("CR") << "a\rb"
                            << "a b";
        QTest::newRow("LF CR is two breaks") << "a\n\rb"
                                             << "a  b";
        QTest::newRow("vertical tab, form feed") << "a\vb\fc"
                                                 << "a b c";
        QTest::newRow("Unicode breaks")
            << QStringLiteral("a\u0085b\u2028c\u2029d") << QStringLiteral("a b c d");
        QTest::newRow("break at both ends") << "\nx\r\n"
                                            << " x ";
        QTest::newRow("both at once")
            << QStringLiteral("\u2067a\nb\u2069") << QStringLiteral("a b");
    }
    void displayLine() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(DisplayLine(text), shown);
    }
};

MONITOR_TEST_MAIN(TestStringUtils)
#include "tst_stringutils.moc"
