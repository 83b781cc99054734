#include "core/common/uitext.h"

#include <QMutex>
#include <QMutexLocker>

#include <utility>

namespace UiText {

namespace {

QMutex& lookupMutex()
{
    static QMutex mutex;
    return mutex;
}

Lookup& installedLookup()
{
    static Lookup lookup;
    return lookup;
}

struct BuiltIn
{
    int id;
    const char* text;
};

// The texts of the ids that core operations return, in the default language of the program.
constexpr BuiltIn kBuiltIn[] = {
    {2500, "男性"},
    {2501, "女性"},
    {2508, "未查看"},
    {2509, "已查看"},
    {2517, "已打印"},
    {3000, "提示"},
    {3004, "普通用户"},
    {3005, "体验用户"},
    {3012, "确认绑定"},
    {3013, "是否绑定设备%s"},
    {3019, "机构用户"},
    {3028, "确认加载数据"},
    {3029, "登录用户是%s,是否加载数据"},
    {4000, "远程服务器处理错误"},
    {4009, "原密码错误，请重新输入"},
    {4022, "加载数据开始"},
    {4023, "登录用户与设备不匹配，不能加载数据"},
    {4027, "登录用户未绑定设备"},
    {4029, "旧密码匹配错误"},
    {4030, "用户登录编号不存在"},
    {4031, "登录密码错误"},
    {4032, "该设备已被绑定"},
    {4033, "您的身份证号已经注册过"},
    {4034, "该设备已被绑定"},
};

} // namespace

void setLookup(Lookup lookup)
{
    const QMutexLocker locker(&lookupMutex());
    installedLookup() = std::move(lookup);
}

QString text(int id)
{
    {
        const QMutexLocker locker(&lookupMutex());
        if (installedLookup()) {
            return installedLookup()(id);
        }
    }
    for (const BuiltIn& entry : kBuiltIn) {
        if (entry.id == id) {
            return QString::fromUtf8(entry.text);
        }
    }
    return {};
}

QString filled(int id, const QString& value)
{
    QString result = text(id);
    const qsizetype at = result.indexOf(QLatin1String("%s"));
    if (at >= 0) {
        result.replace(at, 2, value);
    }
    return result;
}

} // namespace UiText
