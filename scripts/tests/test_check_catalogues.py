"""The catalogue check's reading of a file's own translation helpers, whatever their name."""
import importlib.util
import os
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location("check_catalogues", os.path.join(HERE, "..", "check-catalogues.py"))
check = importlib.util.module_from_spec(spec)
spec.loader.exec_module(check)

HELPERS = r'''
namespace {
QString trText(const char *text)
{
    return QCoreApplication::translate("LDScene", text);
}
QString tr_(const char *text) { return QCoreApplication::translate("Form", text); }
}
void f()
{
    menu->addAction(trText("Copy"));
    error = trText("Operand '%1': type mismatch; "
                   "expected '%2'\n");
    label = tr_("Name");
    hint = tr_("min \u2264 value \"quoted\"");
    other.trText("Not this one");
    value = trText(variable);
}
'''

CALLER_ONLY = 'void g() { menu->addAction(trText("Paste")); }\n'


class HelperTexts(unittest.TestCase):
    def test_every_helper_of_the_file_with_its_context_and_joined_literals(self):
        with tempfile.TemporaryDirectory() as folder:
            own = os.path.join(folder, "own.cpp")
            other = os.path.join(folder, "other.cpp")
            with open(own, "w", encoding="utf-8") as f:
                f.write(HELPERS)
            with open(other, "w", encoding="utf-8") as f:
                f.write(CALLER_ONLY)
            self.assertEqual(check.helper_texts([own, other]), {
                ("LDScene", "Copy"),
                ("LDScene", "Operand '%1': type mismatch; expected '%2'\n"),
                ("Form", "Name"),
                ("Form", "min \u2264 value \"quoted\""),
            })


if __name__ == "__main__":
    unittest.main()
