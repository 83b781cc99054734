#include "loopbacktransfer.h"

TransferJob LoopbackTransfer::job(int port, const QByteArray& token, const QByteArray& dataId, const QString& localPath,
                                  std::int32_t size)
{
    TransferJob job;
    job.host = QStringLiteral("127.0.0.1");
    job.port = QString::number(port);
    job.token = token;
    job.dataId = dataId;
    job.size = size;
    job.localPath = localPath;
    job.state = &state;
    job.speed = &speed;
    job.remainingTime = &remainingTime;
    job.failure = &failure;
    job.notify = [](int, int) {};
    return job;
}
