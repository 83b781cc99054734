#include "render/ecg/leadchoice.h"

#include <QTest>

// The lead choice as kept in the settings: every choice comes back as it was written, and a value
// from elsewhere (an older file, a hand edit) reads as all leads.
class TestLeadChoice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keysRoundTrip()
    {
        const QList<LeadChoice> choices = {
            LeadChoice{}, LeadChoice{LeadChoice::Group::Limb}, LeadChoice{LeadChoice::Group::Chest},
            LeadChoice{LeadChoice::Group::Single, EcgLeads::aVR}, LeadChoice{LeadChoice::Group::Single, EcgLeads::V6}};
        for (const LeadChoice& choice : choices) {
            QCOMPARE(LeadChoice::fromKey(choice.key()), choice);
        }
        const LeadChoice v1{LeadChoice::Group::Single, EcgLeads::V1};
        QCOMPARE(v1.key(), QStringLiteral("lead:V1"));
    }

    void unknownKeysMeanAllLeads_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("empty") << QString();
        QTest::newRow("unknown word") << "some";
        QTest::newRow("unknown lead") << "lead:V7";
        QTest::newRow("lead without name") << "lead:";
        QTest::newRow("wrong case") << "lead:avr";
    }
    void unknownKeysMeanAllLeads()
    {
        QFETCH(QString, key);
        QCOMPARE(LeadChoice::fromKey(key), LeadChoice{});
    }
};

QTEST_GUILESS_MAIN(TestLeadChoice)
#include "test_leadchoice.moc"
