#pragma once

#include "QuoteEngine.h"
#include "Universe.h"

#include <QHash>
#include <QString>

#include <optional>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace market {

enum class Malformed { NoQuote, Short, Empty, Garbage };

// Faults the service is told to show, for testing clients.
struct Faults
{
    QHash<QString, int> failures;        // prefixed code → HTTP status
    QHash<QString, Malformed> malformed; // prefixed code → kind of broken answer
};

// Answers the service's requests; every answer is taken at one moment of the engine's clock.
class Service
{
public:
    Service(const Universe &universe, const QuoteEngine &engine, const Faults &faults)
        : m_universe(universe), m_engine(engine), m_faults(faults)
    {
    }

    void quotes(const httplib::Request &req, httplib::Response &res) const;
    void listPage(httplib::Response &res) const;
    void dailyHistory(const httplib::Request &req, httplib::Response &res) const;
    void minuteHistory(const httplib::Request &req, httplib::Response &res) const;
    void events(const httplib::Request &req, httplib::Response &res) const;

private:
    // the security a history request names; nullptr after answering an error
    const Security *historySecurity(const httplib::Request &req, httplib::Response &res) const;
    // the days= a request asks for (the default when none); false after answering an error
    bool daysAsked(const httplib::Request &req, httplib::Response &res, int *days) const;
    // true after answering with an injected failure for the code
    bool failed(const QString &code, httplib::Response &res) const;

    const Universe &m_universe;
    const QuoteEngine &m_engine;
    const Faults &m_faults;
};

} // namespace market
