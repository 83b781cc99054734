/*
 * Resolves user-visible texts by numeric id. An installed lookup function, when present, answers
 * every id; the built-in table is searched only when none is installed. The installed function is
 * kept behind a shared pointer in a function-local static, so replacing it while a text is being
 * resolved leaves the caller's copy valid. filled substitutes "%s" placeholders in order, into a
 * text looked up here or into one passed in.
 */
#include "core/common/uitext.h"

#include "core/common/lockedvalue.h"

#include <memory>
#include <utility>

namespace UiText {

namespace {

// Shared, so that a text is looked up without holding the lock and without copying the lookup.
LockedValue<std::shared_ptr<const Lookup>>& installedLookup()
{
    static LockedValue<std::shared_ptr<const Lookup>> lookup;
    return lookup;
}

// One built-in entry: a string id and its UTF-8 text, which is decoded on each lookup.
struct BuiltIn
{
    int id;
    const char* text;
};

// The texts of the ids that core operations return, and those of the report document (which the
// command-line tool prints without a string table), in the default language of the program.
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
    {4091, "无法连接到服务器 %s，请检查网络连接，或程序配置中的服务器地址和端口。"},
    {4092, "服务器 %s 没有在规定时间内应答，请稍后再试。"},
    {4093, "服务器 %s 的应答与请求不符，传输已中止。"},
    {4094, "无法读取报告：%s"},
    {4095, "服务器 %s 告知的记录大小与数据列表中的不符，下载已中止。"},
    {4096, "服务器 %s 发送的文件不是可读的心电记录（文件头无效），已删除。"},
    {4730, "与服务器 %s 的连接中断。"},
    {4731, "中断时已传输 %s。"},
    {4732, "%s 后重试"},
    {4733, "服务器上没有这条记录的数据。"},
    {4734, "服务器拒绝接收这条记录。"},
    {4735, "磁盘已满，无法写入文件夹 %s。"},
    {4736, "文件夹 %s 不可写。"},
    {4737, "本地文件 %s 已不存在。"},
    {4738, "本地文件 %s 已被改动（大小与目录中记录的不符）。"},
    {4739, "无法读取本地文件 %s。"},
    {4009, "原密码错误，请重新输入"},
    {4017, "认证操作出错"},
    {4018, "读取配置文件信息错误"},
    {4019, "配置文件信息错误"},
    {4022, "加载数据开始"},
    {4023, "登录用户与设备不匹配，不能加载数据"},
    {4027, "登录用户未绑定设备"},
    {4029, "旧密码匹配错误"},
    {4030, "用户登录编号不存在"},
    {4031, "登录密码错误"},
    {4032, "该设备已被绑定"},
    {4033, "您的身份证号已经注册过"},
    {4034, "该设备已被绑定"},
    {4123, "错误"},
    {4140, "部分心电数据文件未能导入，仍保留在设备中。请检查电脑的磁盘空间后重新插入设备！"},
    {4141, "设备中无心电监测文件"},
    {4142, "文件%s长度不符合要求，不会上传。如有用则联系开发商，无用请手动删除!"},
    {4143, "文件%s不会上传。如有用则联系开发商，无用请手动删除!"},
    {4144, "不符合要求的文件名"},
    {4145, "存在小于2K采集文件，自动删除！"},
    {4146, "没有符合要求的文件,不需要上传！"},
    {4147, "没有符合要求的文件,不需要上传。存在小于2K文件，已经自动删除！"},
    {4148, "采集文件的导联数为0,可能是采集文件头损坏 ,不能上传。请联系供应商！"},
    {4149, "无法创建本地存储目录"},
    {4150, "心电数据文件已保存到本地，但无法从设备中删除。请检查设备后重新插入，或手动删除！"},
    {4151, "采集文件小于2K，自动删除。请重新登录，系统会继续读取下一个文件！"},
    {4850, "打开文件失败，%1"},
    {4851, "读取文件头失败，%1"},
    {4852, "数据文件头无效（%1），%2"},
    {4853, "数据文件没有导联数据，%1"},
    {4854, "数据文件太大，%1"},
    {4855, "数据文件在一帧中间结束，%1"},
    {4856, "数据文件太短，无法分析，%1"},
    {4857, "读取文件失败，%1"},
    {4858, "数据文件没有带信号的导联，%1"},
    {4999, "心电分析报告"},
    {5001, "泽玛林德医疗科技有限公司"},
    {5002, "(动态心电图报告)"},
    {5003, "健康咨询热线:________________"},
    {5004, "(此报告分析结果仅供参考，不做诊断使用)"},
    {5005, "数据文件名："},
    {5006, "报告信息"},
    {5007, "心率统计"},
    {5008, "室性节律"},
    {5009, "室上性节律"},
    {5010, "专家评估"},
    {5011, "健康指导"},
    {5012, "姓名："},
    {5013, "性别："},
    {5014, "年龄："},
    {5015, "分析时间："},
    {5016, "设备编号："},
    {5017, "联系电话："},
    {5018, "采集开始时间："},
    {5019, "采集结束时间："},
    {5020, "采集持续时间："},
    {5021, "心搏总数  ："},
    {5022, "最高心率："},
    {5023, "最低心率："},
    {5024, "平均心率："},
    {5025, "长RR间期："},
    {5026, "早搏总数："},
    {5027, "二联律："},
    {5028, "三联律："},
    {5029, "单发："},
    {5030, "成对："},
    {5031, "室速总数  ："},
    {5032, "室上速总数："},
    {5033, "早搏总数："},
    {5034, "医师签名："},
    {5035, "心率变异性分析"},
    {5036, "SDNN："},
    {5037, "SDANN："},
    {5038, "SDNNIDX："},
    {5039, "rMSSD："},
    {5040, "pNN50："},
    {5041, "HF："},
    {5042, "LF："},
    {5043, "VLF："},
    {5045, "技术支持：泽玛林德医疗科技有限公司"},
    {5049, "，共有%s个心电数据文件!"},
    {5050, "，共有%s个心电数据文件,  将自动合并！"},
    {5051, "，共有%s个心电数据文件！"},
};

} // namespace

void setLookup(Lookup lookup)
{
    // An empty std::function becomes a null pointer, which text treats as no lookup installed.
    installedLookup().set(lookup ? std::make_shared<const Lookup>(std::move(lookup)) : nullptr);
}

QString text(int id)
{
    // An installed lookup answers alone: an empty text from it is returned as is, with no fallback
    // to the built-in table.
    if (const std::shared_ptr<const Lookup> lookup = installedLookup().get()) {
        return (*lookup)(id);
    }
    // Linear search in table order; the first entry with a matching id wins, and an unknown id
    // yields an empty string.
    for (const BuiltIn& entry : kBuiltIn) {
        if (entry.id == id) {
            return QString::fromUtf8(entry.text);
        }
    }
    return {};
}

QString filled(int id, const QString& value)
{
    // An id unknown to both sources gives an empty pattern and thus an empty result.
    return filled(text(id), QStringList{value});
}

QString filled(QString pattern, const QStringList& values)
{
    // Searching resumes after each inserted value, so a value that itself contains "%s" is not
    // substituted again: "A %s B %s" with "x%s" and "y" gives "A x%s B y".
    qsizetype from = 0;
    for (const QString& value : values) {
        const qsizetype at = pattern.indexOf(QLatin1String("%s"), from);
        if (at < 0) {
            // Values beyond the last placeholder are ignored. Only the literal "%s" is replaced,
            // so "%1" markers are left unchanged.
            break;
        }
        pattern.replace(at, 2, value);
        from = at + value.size();
    }
    return pattern;
}

} // namespace UiText
