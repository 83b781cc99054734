/*
 * Initialises the transfer library globally; cleans up only when initialisation succeeded.
 */
#include "core/service/curlglobal.h"

#include <curl/curl.h>

CurlGlobal::CurlGlobal()
    : m_ok(curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK)
{
}

CurlGlobal::~CurlGlobal()
{
    if (m_ok) {
        curl_global_cleanup();
    }
}
