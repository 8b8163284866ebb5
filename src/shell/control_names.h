#pragma once
// The names of the main window's controls, each declared once, with its kind.
//
// The form table, the handlers and the tests all take the names from here, so
// a control is renamed in one place. The identifier is the name itself
// (`编辑框1` is the control "编辑框1"), and a name carries its kind, so that
// reading the text of a label or the checked state of a button does not
// compile, and the form's row of a control takes its kind from its name. A name that the form does not hold is a fault
// of the program: the control access stops the program with a message (shell/controls.h), it never reads as a closed
// window.

#include <string_view>

enum class ControlKind { Label, FileDialog, Button, EditBox, CheckBox };

// A control's name with its kind, as the form's table holds it.
struct ControlName {
    ControlKind kind;
    std::string_view text;
};

// The name of a control of one kind.
template <ControlKind Kind>
struct NameOfKind {
    std::string_view text;
    constexpr operator ControlName() const { return {Kind, text}; }
};
using EditBoxName = NameOfKind<ControlKind::EditBox>;
using LabelName = NameOfKind<ControlKind::Label>;
using ButtonName = NameOfKind<ControlKind::Button>;
using CheckBoxName = NameOfKind<ControlKind::CheckBox>;
using FileDialogName = NameOfKind<ControlKind::FileDialog>;

#define ACCOUNT_GENERATOR_CONTROL(Kind, name) \
    inline constexpr Kind name { #name }

// The list of accounts, and the boxes of the format, the count and the domain.
ACCOUNT_GENERATOR_CONTROL(EditBoxName, 编辑框1);  // the account list
ACCOUNT_GENERATOR_CONTROL(EditBoxName, 编辑框2);  // lowercase letters per account
ACCOUNT_GENERATOR_CONTROL(EditBoxName, 编辑框3);  // Chinese characters per account
ACCOUNT_GENERATOR_CONTROL(EditBoxName, 编辑框4);  // digits per account
ACCOUNT_GENERATOR_CONTROL(EditBoxName, 编辑框5);  // number of accounts
ACCOUNT_GENERATOR_CONTROL(EditBoxName, 编辑框6);  // mail domain

ACCOUNT_GENERATOR_CONTROL(LabelName, 标签1);  // "汉字 +"
ACCOUNT_GENERATOR_CONTROL(LabelName, 标签2);  // "账号格式："
ACCOUNT_GENERATOR_CONTROL(LabelName, 标签3);  // "字母 +"
ACCOUNT_GENERATOR_CONTROL(LabelName, 标签4);  // "数字"
ACCOUNT_GENERATOR_CONTROL(LabelName, 标签5);  // "生成数量："
ACCOUNT_GENERATOR_CONTROL(LabelName, 标签6);  // the status line

ACCOUNT_GENERATOR_CONTROL(ButtonName, 按钮1);  // "生成账号"
ACCOUNT_GENERATOR_CONTROL(ButtonName, 按钮2);  // "导出数据"

ACCOUNT_GENERATOR_CONTROL(CheckBoxName, 选择框1);  // "生成邮箱"

ACCOUNT_GENERATOR_CONTROL(FileDialogName, 导出对话框);  // the export's save dialog

#undef ACCOUNT_GENERATOR_CONTROL

// The three count boxes in the order of the parts of an account.
inline constexpr EditBoxName kCountBoxes[3] = {编辑框2, 编辑框3, 编辑框4};
