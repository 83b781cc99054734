#pragma once

// Points the service client of this test process at a server on 127.0.0.1 and shortens its time-outs,
// so that a server that never answers ends a request within seconds; the overall request deadline goes
// back to its default.
void pointServiceClientAt(int port, int stallTimeoutSeconds = 2);

// A port of 127.0.0.1 the system has just handed out and that was closed again: nobody listens there.
int unusedLoopbackPort();

// Points the service client at a port of 127.0.0.1 where nothing listens: every request fails at once.
void pointServiceClientAtNothing();

class FakeHttpServer;
class QString;

// The port of a service in one of the states a request can meet: "refused" (nobody listens there),
// "paused" (server accepts the next request and never answers) or anything else (server answers as
// scripted).
int servicePortIn(FakeHttpServer& server, const QString& state);
