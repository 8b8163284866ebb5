#include "accounts/builder.h"

#include <cstdint>
#include <string_view>

#include "accounts/account_format.h"
#include "accounts/fragments.h"
#include "shell/controls.h"
#include "shell/message.h"
#include "text/cp936.h"
#include "text/number.h"

namespace {

struct Texts {
    Text blankFormat = TextFromUtf8Lossy(kBlankFormatMessage);
    Text progressHead = TextFromUtf8Lossy("  正在生成第");
    Text progressTail = TextFromUtf8Lossy("个账号...");
    Text doneStatus = TextFromUtf8Lossy("  账号生成完毕！");
    Text doneMessage = TextFromUtf8Lossy("账号生成完毕！");
    Text fullHead = TextFromUtf8Lossy("  列表已满：已生成");
    Text fullTail = TextFromUtf8Lossy("个账号");
};

const Texts& Messages() {
    static const Texts texts;
    return texts;
}

Text ProgressCaption(std::int32_t number) {
    return ConcatText(Messages().progressHead, IntToText(number), Messages().progressTail);
}

// The count in box `box`, read now; false once the window is gone.
bool ReadCount(int box, std::int32_t& count) {
    Text text;
    if (!ReadText(kCountBoxes[box], text)) return false;
    count = TextToInt(text);
    return true;
}

// One account and its line; false when the window went away meanwhile or the
// list has no room for the line.
bool AppendAccount(std::int32_t number) {
    std::int32_t letters = 0, hanzi = 0, digits = 0;
    if (!ReadCount(0, letters)) return false;
    const Text letterPart = RandomLetters(letters);
    if (!ReadCount(1, hanzi)) return false;
    const Text hanziPart = RandomHanzi(hanzi);
    if (!ReadCount(2, digits)) return false;
    const Text digitPart = RandomDigits(digits);
    const Text account = ConcatText(letterPart, hanziPart, digitPart);

    if (!WriteCaption(标签6, ProgressCaption(number))) return false;
    int mail = 0;
    if (!ReadChecked(选择框1, mail)) return false;
    Text domain;
    if (mail == 1 && !ReadText(编辑框6, domain)) return false;
    return AppendText(编辑框1, AccountLine(account, mail == 1 ? &domain : nullptr));
}

}  // namespace

void GenerateAccounts() {
    if (!WriteText(编辑框1, Text())) return;

    const FormatVerdict verdict = CheckFormat([](int box, Text& out) { return ReadText(kCountBoxes[box], out); });
    if (verdict == FormatVerdict::Unreadable) return;
    if (verdict == FormatVerdict::Blank) {
        ShowMessage(Messages().blankFormat);
        return;
    }

    Text countText;
    if (!ReadText(编辑框5, countText)) return;
    const std::int32_t count = TextToInt(countText);
    for (std::int32_t number = 1; number <= count; ++number) {
        if (!AppendAccount(number)) {
            // The list is full (the user has been told, and every line made
            // so far is in it): the status line says so, with the accounts
            // the list took, never a progress phrase or an earlier run's
            // "完毕". Or the window was closed, and this writes nothing.
            WriteCaption(标签6, ConcatText(Messages().fullHead, IntToText(number - 1), Messages().fullTail));
            return;
        }
        if (number == count) break;  // count may be the largest int
    }

    if (!WriteCaption(标签6, Messages().doneStatus)) return;
    ShowMessage(Messages().doneMessage);
}
