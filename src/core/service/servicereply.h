#pragma once

#include "core/service/servicerequest.h"
#include "core/service/transportfailure.h"

#include <QString>

#include <memory>
#include <optional>

namespace Json {
class Value;
}
class WorkDeadline;

// The first key of a reply found to have the wrong type, shared by the views of one reply.
struct ReplyKeyProblem
{
    bool found = false;
    QString text; // e.g. "vl[3].das is a string, not a number"
};

// A read-only view of one JSON object of a service reply. Every reply key has a fixed JSON type; a key
// of another type marks the whole reply as unusable (see ServiceReply::keysUsable) and reads as empty.
class ReplyObject
{
public:
    // A JSON string; missing or null reads as empty text.
    QString string(const char* key) const;
    // A JSON string; std::nullopt when missing or null.
    std::optional<QString> optionalString(const char* key) const;
    // A JSON number (a real is truncated, a boolean gives 0 or 1); missing or null reads as 0.
    int number(const char* key) const;
    // A JSON string holding a decimal number, converted leniently (leading digits, 0 when none). When
    // required, a missing or null key makes the reply unusable.
    int decimalText(const char* key, bool required) const;
    // The objects of a JSON array; a missing or null key is an empty array.
    qsizetype arraySize(const char* key) const;
    // Element i of that array; an element that is not an object makes the reply unusable.
    ReplyObject element(const char* arrayKey, qsizetype index) const;

private:
    friend class ServiceReply;
    ReplyObject(const Json::Value* value, ReplyKeyProblem* problem, QString where = QString());
    const Json::Value* member(const char* key) const;
    // value: what the key holds (nullptr: missing); expected: what it must be.
    void typeMismatch(const char* key, const Json::Value* value, const char* expected) const;

    const Json::Value* m_value;
    ReplyKeyProblem* m_problem;
    QString m_where; // the path of this object in the reply, "" for the root
};

// One service exchange decoded by the common envelope rules: transport, JSON object, "en" and "msg".
class ServiceReply
{
public:
    enum class Outcome
    {
        TransportFailed,
        NotJson,
        Decoded
    };

    // Sends the request (std::nullopt: no token, nothing is sent: a transport failure). A deadline (may
    // be null) ends the request early when it passes or is cancelled.
    static ServiceReply fetch(const std::optional<ServiceRequest>& request, const WorkDeadline* deadline = nullptr);
    static ServiceReply decode(const QString& body);
    ~ServiceReply();
    ServiceReply(ServiceReply&& other) noexcept;
    ServiceReply& operator=(ServiceReply&&) = delete;

    Outcome outcome() const { return m_outcome; }
    // Why the transport failed (None unless the outcome is TransportFailed).
    TransportFailure transportFailure() const { return m_transportFailure; }
    // "en"; a missing or null code reads as 0 (success).
    int en() const { return m_en; }
    QString msg() const { return m_msg; }
    ReplyObject root() const;

    // For a transport failure logs transportLog and sets message to the failure's text (the service out
    // of reach, late, or string 4000 for a failure on its side); for an unparsable reply logs
    // "json解析出错" and sets message to string 4000. Both give false; true for a decoded reply.
    bool usable(const QString& transportLog, QString& message) const;
    // After the keys were read: a key of the wrong type logs "json解析出错", sets message to string
    // 4000 and gives false.
    bool keysUsable(QString& message) const;
    // usable(), then for a refused request (en other than 0) sets message to refusalMessage(idForEn1,
    // idForEn2), logs refusedLog with "%1" filled by msg, and gives false. True for en 0.
    bool succeeded(const QString& transportLog, const QString& refusedLog, int idForEn1, int idForEn2,
                   QString& message) const;
    // The message of a refused request: the string mapped to en 1 or en 2 (0 = no mapping), else msg.
    QString refusalMessage(int idForEn1, int idForEn2) const;
    // The request's path ("/api/..."), empty for a decoded text.
    const QString& path() const { return m_path; }
    // Records (ReplyProblem) what is wrong with this reply, as "the reply to PATH: what".
    void recordProblem(const QString& what) const;
    // A refusal whose message came out empty (no mapped string, no msg) is recorded, so that it is
    // named somewhere.
    void noteSilentRefusal(const QString& message) const;

private:
    explicit ServiceReply(Outcome outcome, TransportFailure failure = TransportFailure::None);

    Outcome m_outcome;
    TransportFailure m_transportFailure;
    std::unique_ptr<Json::Value> m_root;
    int m_en = 0;
    QString m_msg;
    std::unique_ptr<ReplyKeyProblem> m_keyProblem;
    QString m_path;
    QString m_notJson; // why the text is not a reply (NotJson)
};
