#include "TransferFailure.h"

#include <QChar>

#include <curl/curl.h>

namespace yanlan {

QString transferFailureCause(int curlCode, long httpStatus, int timeoutSeconds)
{
    switch (static_cast<CURLcode>(curlCode)) {
    case CURLE_OK: return QStringLiteral("行情服务器回复了错误状态 HTTP %1").arg(httpStatus);
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QStringLiteral("找不到行情服务器,请检查网络和服务器地址");
    case CURLE_COULDNT_CONNECT: return QStringLiteral("无法连接行情服务器");
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("连接行情服务器超时(%1 秒)").arg(timeoutSeconds);
    case CURLE_URL_MALFORMAT: return QStringLiteral("行情服务器地址格式不正确");
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR: return QStringLiteral("行情服务器中断了连接");
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING: return malformedReplyCause();
    default: return QStringLiteral("读取行情数据时出错");
    }
}

QString malformedReplyCause()
{
    return QStringLiteral("行情数据格式不正确");
}

QString absurdFigureCause()
{
    return QStringLiteral("行情数据超出合理范围");
}

QString quoteFailureDetail(const QString &cause, const QString &error)
{
    return cause + QChar(13) + error;
}

} // namespace yanlan
