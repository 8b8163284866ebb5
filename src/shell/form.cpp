#include "shell/form.h"

#include "shell/control_names.h"

namespace {

constexpr EditStyle kNone = EditStyle::NotAnEdit;
constexpr LabelStyle kNoLabel = LabelStyle::NotALabel;
constexpr LabelStyle kPlain = LabelStyle::Plain;
constexpr LabelStyle kStatusLine = LabelStyle::StatusLine;

// title, file name, filter, filter index, initial folder, adds the extension,
// prompt before overwriting, path must exist
constexpr FileDialogDescription kExportDialog{
    "", "", "", 0, "", true, true, true,
};

// The controls in form order: made, and gone through by Tab, from the last
// row up (form.h).
// clang-format off
constexpr FormDescription kMainWindow{
    {"账号生成器  作者：开发组", 364, 306, true},
    {{
        // name         left  top  width height  visible disabled tabStop text          onClick             edit                      label        dialog          accessible name  labelled by
        {标签6,       -8, 248,  376,  32,    true,   false,   false,  "",            nullptr,            kNone,                    kStatusLine, nullptr,        nullptr,        {}},
        {导出对话框,  72, 104,   40,  32,    false,  false,   false,  "",            nullptr,            kNone,                    kNoLabel,    &kExportDialog, nullptr,        {}},
        {按钮2,      176, 208,  168,  32,    true,   false,   true,   "导出数据",     "ExportAccounts",   kNone,                    kNoLabel,    nullptr,        nullptr,        {}},
        {按钮1,      176, 168,  168,  32,    true,   false,   true,   "生成账号",     "GenerateAccounts", kNone,                    kNoLabel,    nullptr,        nullptr,        {}},
        {编辑框6,    248,  96,   72,  24,    true,   false,   true,   "163.com",     nullptr,            EditStyle::SingleLeft,    kNoLabel,    nullptr,        "邮箱域名",     选择框1.text},
        {选择框1,    176,  96,   72,  24,    true,   false,   true,   "生成邮箱",     nullptr,            kNone,                    kNoLabel,    nullptr,        nullptr,        {}},
        {标签1,      264,  32,   40,  24,    true,   false,   false,  "汉字 +",      nullptr,            kNone,                    kPlain,      nullptr,        nullptr,        {}},
        {编辑框2,    176,  32,   24,  24,    true,   false,   true,   "",            nullptr,            EditStyle::SingleCentred, kNoLabel,    nullptr,        "字母数量",     标签2.text},
        {编辑框5,    232,  64,   48,  24,    true,   false,   true,   "100",         nullptr,            EditStyle::SingleCentred, kNoLabel,    nullptr,        "生成数量",     标签5.text},
        {标签5,      176,  64,   56,  24,    true,   false,   false,  "生成数量：",   nullptr,            kNone,                    kPlain,      nullptr,        nullptr,        {}},
        {编辑框4,    304,  32,   24,  24,    true,   false,   true,   "5",           nullptr,            EditStyle::SingleCentred, kNoLabel,    nullptr,        "数字数量",     标签2.text},
        {标签4,      328,  32,   24,  24,    true,   false,   false,  "数字",         nullptr,            kNone,                    kPlain,      nullptr,        nullptr,        {}},
        {标签3,      200,  32,   40,  24,    true,   false,   false,  "字母 +",      nullptr,            kNone,                    kPlain,      nullptr,        nullptr,        {}},
        {编辑框3,    240,  32,   24,  24,    true,   false,   true,   "3",           nullptr,            EditStyle::SingleCentred, kNoLabel,    nullptr,        "汉字数量",     标签2.text},
        {标签2,      176,   8,   56,  24,    true,   false,   false,  "账号格式：",   nullptr,            kNone,                    kPlain,      nullptr,        nullptr,        {}},
        {编辑框1,      8,   8,  160, 232,    true,   false,   true,   "",            nullptr,            EditStyle::MultiLine,     kNoLabel,    nullptr,        "账号列表",     {}},
    }},
};
// clang-format on

// A row deleted from the table would leave a nameless, invisible control in
// its place: every row must name its control.
constexpr bool EveryRowNamed(const FormDescription& form) {
    for (const ControlDescription& control : form.controls) {
        if (control.name.text.empty()) return false;
    }
    return true;
}
static_assert(EveryRowNamed(kMainWindow), "the form has fewer rows than controls: every row must name its control");

// A control is labelled by another control of the form, or by none.
constexpr bool EveryLabelInTheForm(const FormDescription& form) {
    for (const ControlDescription& control : form.controls) {
        if (control.labelledBy.empty()) continue;
        bool found = false;
        for (const ControlDescription& label : form.controls) found = found || label.name.text == control.labelledBy;
        if (!found) return false;
    }
    return true;
}
static_assert(EveryLabelInTheForm(kMainWindow), "a control is labelled by a control that the form does not hold");

}  // namespace

const FormDescription& MainWindowForm() { return kMainWindow; }

int FindControl(const FormDescription& form, std::string_view name) {
    // The program names a control by the very constant that the table holds:
    // the same address is found first, and costs no comparison of text.
    for (std::size_t i = 0; i < form.controls.size(); ++i) {
        if (form.controls[i].name.text.data() == name.data()) return static_cast<int>(i);
    }
    for (std::size_t i = 0; i < form.controls.size(); ++i) {
        if (form.controls[i].name.text == name) return static_cast<int>(i);
    }
    return -1;
}
