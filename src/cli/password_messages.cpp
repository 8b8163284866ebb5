/*
 * Turns the engine's verdicts on password rules into messages in the user's language.
 * DescribeRulesProblem picks a reason by the kind of error, shows the offending text safely for a
 * terminal, and wraps the reason in one lead naming --password-rules. WhyNoPassword tries the
 * plainer reasons rules admit no password, in order, and falls back to a general one.
 */
#include "cli/password_messages.h"

#include "cli/messages.h"
#include "cli/translation.h"
#include "text/cp936.h"

std::string DescribeRulesProblem(const RulesProblem& problem) {
    // The text comes from the user, so it goes through ShowableInMessages before it is put in a
    // message.
    const std::string what = ShowableInMessages(problem.what);
    std::string why;
    switch (problem.error) {
    case RulesError::Syntax:
        why = Format(_("'%s' is not a rule: a rule is a name, ':' and a value, and rules are separated by ';'"),
                     what.c_str());
        break;
    case RulesError::UnknownName:
        why = Format(_("'%s' is not a rule's name; the names are minlength, maxlength, required, allowed, "
                       "max-consecutive and excluded"),
                     what.c_str());
        break;
    case RulesError::UnknownClass:
        why = Format(_("'%s' is not a class; the classes are lower, upper, digit, special, ascii-printable, "
                       "unicode, look-alikes and characters in brackets such as [-_!]"),
                     what.c_str());
        break;
    case RulesError::UnclosedSet: why = Format(_("the set '%s' has no ]"), what.c_str()); break;
    case RulesError::BadCharacter:
        why = Format(_("a password cannot hold %s: no control character, no line break, and only characters that "
                       "GBK can write"),
                     what.c_str());
        break;
    case RulesError::BadNumber:
        why = Format(_("'%s': lengths and max-consecutive are whole numbers from 1 to %zu"), what.c_str(),
                     kLongestPassword);
        break;
    case RulesError::LengthsReversed: why = Format(_("minlength is above maxlength (%s)"), what.c_str()); break;
    }
    return Format(_("invalid rules for --password-rules: %s"), why.c_str());
}

std::string WhyNoPassword(const PasswordRules& rules) {
    // Tested first: with no allowed character, the reasons below do not apply.
    if (rules.allowed.empty()) return _("no character is left once the excluded ones are taken out");
    for (std::size_t set = 0; set < rules.required.size(); ++set) {
        if (rules.required[set].empty()) {
            // Sets are numbered from 1 for the user, so the first one is "required set 1".
            return Format(_("required set %zu has no character left once the excluded ones are taken out"), set + 1);
        }
    }
    // Each required set takes at least one character, so 4 sets cannot fit in a password of at
    // most 3 characters.
    if (rules.required.size() > rules.maxLength) {
        return Format(_("%zu sets are required, more than the %zu characters of the longest password"),
                      rules.required.size(), rules.maxLength);
    }
    // None of the single causes above holds, so the lengths, max-consecutive and required sets
    // together exclude every password.
    return _("no password of the allowed lengths keeps max-consecutive and takes a character of every required set");
}
