"""Writes a tiny sentence model (model.onnx) and its WordPiece tokenizer.json into a folder.

Usage: make_tiny_model.py FOLDER [HIDDEN]

The model takes input_ids, attention_mask and token_type_ids ([1, n], int64) and gives
last_hidden_state ([1, n, HIDDEN], float): each token's row of a fixed random table plus the
mean of the rows of all tokens, so the first token's state depends on the whole text.
"""
import json
import os
import string
import sys

import numpy
import onnx
from onnx import TensorProto, helper, numpy_helper

out = sys.argv[1]
hidden = int(sys.argv[2]) if len(sys.argv) > 2 else 384
vocab_size = 512

tokens = ["[PAD]"] + ["[unused%d]" % i for i in range(1, 100)] + ["[UNK]", "[CLS]", "[SEP]", "[MASK]"]
tokens += list(string.ascii_lowercase) + ["##" + c for c in string.ascii_lowercase]
tokens += list(string.digits) + ["##" + c for c in string.digits]
tokens += list("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~")
tokens += ["un", "##aff", "##able", "motor", "motors", "##s", "valve", "valves", "pump", "speed", "sheet",
           "page", "text", "of", "line", "the", "word"]
assert len(tokens) <= vocab_size
vocab = {token: index for index, token in enumerate(tokens)}

tokenizer = {
    "version": "1.0",
    "normalizer": {"type": "BertNormalizer", "clean_text": True, "handle_chinese_chars": True,
                   "strip_accents": None, "lowercase": True},
    "pre_tokenizer": {"type": "BertPreTokenizer"},
    "model": {"type": "WordPiece", "unk_token": "[UNK]", "continuing_subword_prefix": "##",
              "max_input_chars_per_word": 100, "vocab": vocab},
}
os.makedirs(out, exist_ok=True)
with open(os.path.join(out, "tokenizer.json"), "w", encoding="utf-8") as handle:
    json.dump(tokenizer, handle)

table = numpy.random.default_rng(7).standard_normal((vocab_size, hidden)).astype(numpy.float32)
nodes = [
    helper.make_node("Gather", ["table", "input_ids"], ["rows"], axis=0),
    helper.make_node("Cast", ["attention_mask"], ["mask_f"], to=TensorProto.FLOAT),
    helper.make_node("Unsqueeze", ["mask_f", "axis2"], ["mask3"]),
    helper.make_node("Mul", ["rows", "mask3"], ["masked"]),
    helper.make_node("ReduceMean", ["masked"], ["mean"], axes=[1], keepdims=1),
    helper.make_node("Cast", ["token_type_ids"], ["types_f"], to=TensorProto.FLOAT),
    helper.make_node("Unsqueeze", ["types_f", "axis2"], ["types3"]),
    helper.make_node("Add", ["rows", "mean"], ["state"]),
    helper.make_node("Add", ["state", "types3"], ["last_hidden_state"]),
]
graph = helper.make_graph(
    nodes, "tiny_sentence_model",
    [helper.make_tensor_value_info(name, TensorProto.INT64, [1, "n"])
     for name in ("input_ids", "attention_mask", "token_type_ids")],
    [helper.make_tensor_value_info("last_hidden_state", TensorProto.FLOAT, [1, "n", hidden])],
    [numpy_helper.from_array(table, "table"), numpy_helper.from_array(numpy.array([2], dtype=numpy.int64), "axis2")],
)
model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 13)])
model.ir_version = 7
onnx.checker.check_model(model)
onnx.save(model, os.path.join(out, "model.onnx"))
