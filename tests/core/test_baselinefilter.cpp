#include "core/ecg/baselinefilter.h"
#include "core/ecg/ecgloader.h"
#include "support/ecgreference.h"
#include "support/testpaths.h"

#include <QRandomGenerator>
#include <QTest>

#include <vector>

namespace {

// Runs the samples in order through one fresh Stepper, so each output depends only on the samples
// up to it; this streaming form is what the block form is checked against.
std::vector<qint16> stepped(const std::vector<qint16>& input, int half)
{
    BaselineFilter::Stepper stepper(half);
    std::vector<qint16> out;
    out.reserve(input.size());
    for (const qint16 x : input) {
        out.push_back(stepper.step(x));
    }
    return out;
}

// Takes the vector by value, so filterLead overwrites a copy and the caller's input stays usable
// for the stepped form.
std::vector<qint16> blockFiltered(std::vector<qint16> data, int half)
{
    BaselineFilter::filterLead(data.data(), static_cast<qint64>(data.size()), half);
    return data;
}

// Kinds of test signal; the data table carries them as int, and blockFormEqualsStepper casts them
// back.
enum class Shape
{
    Random,
    Extremes,
    Constant,
    SmallNoise
};

} // namespace

class TestBaselineFilter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowPerRate_data();
    void windowPerRate();
    void warmUpIsZero_data();
    void warmUpIsZero();
    void blockFormEqualsStepper_data();
    void blockFormEqualsStepper();
    void realLeadIIMatchesReference();
    void derivedLeadIIIMatchesReference();
};

void TestBaselineFilter::windowPerRate_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("half");
    // A half window of 0 marks a rate that is not filtered; 250 and 500 Hz get 175 and 350, and a
    // rate outside these, here 1000, takes the 500 Hz value.
    QTest::newRow("200 Hz unfiltered") << 200 << 0;
    QTest::newRow("250 Hz") << 250 << 175;
    QTest::newRow("500 Hz") << 500 << 350;
    QTest::newRow("other rate as 500") << 1000 << 350;
}

void TestBaselineFilter::windowPerRate()
{
    QFETCH(int, rate);
    QFETCH(int, half);
    QCOMPARE(BaselineFilter::halfWindowFor(rate), half);
}

void TestBaselineFilter::warmUpIsZero_data()
{
    QTest::addColumn<int>("half");
    // The outputs at indices 0 to H are zero, so H = 175 gives 176 zeros.
    QTest::newRow("250 Hz: 176 zeros") << 175;
    QTest::newRow("500 Hz: 351 zeros") << 350;
}

void TestBaselineFilter::warmUpIsZero()
{
    QFETCH(int, half);
    // A ramp: every output after the warm-up differs from 0 only if the window is where it should be.
    std::vector<qint16> ramp(3000);
    // Slope 7 from 1000 ends at 1000 + 2999 × 7 = 21993, inside qint16, so no sample wraps.
    for (std::size_t i = 0; i < ramp.size(); ++i) {
        ramp[i] = static_cast<qint16>(1000 + static_cast<int>(i) * 7);
    }
    const std::vector<qint16> out = stepped(ramp, half);
    for (int k = 0; k <= half; ++k) {
        QCOMPARE(out[static_cast<std::size_t>(k)], qint16{0});
    }
    // Index H + 1 is the first output that may be nonzero; on a ramp it is nonzero, so a warm-up
    // that is one sample too long or too short shows here.
    QVERIFY(out[static_cast<std::size_t>(half + 1)] != 0);
    // Output k = x[k - H] - mean(x[k - 2H .. k]); in the middle of a ramp the mean is the centre itself.
    QCOMPARE(out[2500], qint16{0});
    // The block form must give the same zeros and values as the stepper on the same ramp.
    QCOMPARE(blockFiltered(ramp, half), out);
}

void TestBaselineFilter::blockFormEqualsStepper_data()
{
    QTest::addColumn<int>("half");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("shape");
    // The lengths sit around 0, H, 2H and 8192 + H, plus an uneven 3 × 8192 + 17 and a long 40000,
    // so both forms are compared where the warm-up ends, where the window first fills and just
    // past multiples of 8192.
    const int block = 8192;
    for (const int half : {175, 350}) {
        for (const int length : {0, 1, 2, half, half + 1, half + 2, 2 * half + 1, 2 * half + 2, block + half,
                                 block + half + 1, block + half + 2, 3 * block + 17, 40000}) {
            for (const Shape shape : {Shape::Random, Shape::Extremes, Shape::Constant, Shape::SmallNoise}) {
                QTest::addRow("H=%d n=%d shape=%d", half, length, static_cast<int>(shape))
                    << half << length << static_cast<int>(shape);
            }
        }
    }
}

void TestBaselineFilter::blockFormEqualsStepper()
{
    QFETCH(int, half);
    QFETCH(int, length);
    QFETCH(int, shape);
    // The seed is fixed per row, so a failing row repeats with the same data; for H = 350 and n =
    // 40000 it is 350 × 100003 + 280000 + shape, still within int.
    QRandomGenerator random(static_cast<quint32>(half * 100003 + length * 7 + shape));
    std::vector<qint16> data(static_cast<std::size_t>(length));
    for (std::size_t i = 0; i < data.size(); ++i) {
        switch (static_cast<Shape>(shape)) {
        case Shape::Random:
            // The upper limit of bounded is exclusive, so this draws every qint16 value from
            // -32768 to 32767.
            data[i] = static_cast<qint16>(random.bounded(-32768, 32768));
            break;
        case Shape::Extremes: // the largest sums and wrapped outputs
            // About one sample in four is 32767 and the rest are -32768.
            data[i] = random.bounded(4) == 0 ? qint16{32767} : qint16{-32768};
            break;
        case Shape::Constant:
            data[i] = -32768;
            break;
        case Shape::SmallNoise: // many quotients land exactly on integers
            data[i] = static_cast<qint16>(random.bounded(-3, 4));
            break;
        }
    }
    QCOMPARE(blockFiltered(data, half), stepped(data, half));
}

void TestBaselineFilter::realLeadIIMatchesReference()
{
    REQUIRE_FIXTURES();
    const std::vector<qint16> leadII = EcgReference::lead(QStringLiteral("II"));
    const std::vector<qint16> expected = EcgReference::values(QStringLiteral("filtered-II-first5000.txt"));
    // The reference holds exactly 5000 samples, so only that prefix of each output is compared.
    QCOMPARE(expected.size(), std::size_t{5000});
    std::vector<qint16> out = blockFiltered(leadII, 350);
    out.resize(5000);
    QCOMPARE(out, expected);
    // The stepper form is checked against the same reference, not only against the block form.
    std::vector<qint16> literal = stepped(leadII, 350);
    literal.resize(5000);
    QCOMPARE(literal, expected);
}

void TestBaselineFilter::derivedLeadIIIMatchesReference()
{
    REQUIRE_FIXTURES();
    const std::vector<qint16> leadI = EcgReference::lead(QStringLiteral("I"));
    const std::vector<qint16> leadII = EcgReference::lead(QStringLiteral("II"));
    std::vector<qint16> leadIII(leadI.size());
    EcgLoader::deriveLead(2, leadI.data(), leadII.data(), leadIII.data(), static_cast<qint64>(leadIII.size()));
    std::vector<qint16> out = blockFiltered(leadIII, 350);
    out.resize(5000);
    QCOMPARE(out, EcgReference::values(QStringLiteral("filtered-III-derived-first5000.txt")));
}

QTEST_GUILESS_MAIN(TestBaselineFilter)
#include "test_baselinefilter.moc"
