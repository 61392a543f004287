// Q7 highlighting for the editor: keywords in either case (the $U directive
// picks which), {$...} directives, { } comments (a "}" opens one too),
// 'strings' with '' for a quote, numbers with their 0h 0x 0d 0e 0o 0b
// prefixes, and operator runs.
import { StreamLanguage } from "@codemirror/language";

const KEYWORDS = new Set(
  ("ASM CASE CONST CONTINUE CYCLE DO ELSE ELSIF ELSIFN END EXIT FI FOR IF IFN IN INLINE LEAVE " +
    "LIBRARY LOOP MODULE NEW NEXT OF RECUR REPEAT RET SUB THEN TYPE UNTIL USE VAR VECT WEND WHILE")
    .split(" "),
);

function isKeyword(word) {
  const upper = word.toUpperCase();
  return (word === upper || word === word.toLowerCase()) && KEYWORDS.has(upper);
}

// A comment or directive runs on across lines until its "}".
function inBraces(style) {
  return (stream, state) => {
    while (!stream.eol()) {
      if (stream.next() === "}") {
        state.inside = null;
        return style;
      }
    }
    return style;
  };
}

const tokenizers = { comment: inBraces("comment"), meta: inBraces("meta") };

export const q7Language = StreamLanguage.define({
  name: "q7",
  startState: () => ({ inside: null }),
  token(stream, state) {
    if (state.inside) return tokenizers[state.inside](stream, state);
    if (stream.eatSpace()) return null;
    if (stream.match(/^[{}]\$/)) {
      state.inside = "meta";
      return tokenizers.meta(stream, state);
    }
    if (stream.match(/^[{}]/)) {
      state.inside = "comment";
      return tokenizers.comment(stream, state);
    }
    if (stream.match(/^'(?:[^']|'')*'?/)) return "string";
    if (stream.match(/^(?:0[hx][0-9A-Fa-f]+|0[de][0-9]+|0o[0-7]+|0b[01]+|[0-9]+)\b/)) return "number";
    if (stream.match(/^[A-Za-z_][A-Za-z0-9_]*/)) return isKeyword(stream.current()) ? "keyword" : "variableName";
    if (stream.match(/^[-!"#$%&*+./:<=>?@\\^`|~]+/)) return "operator";
    stream.next();
    return "punctuation";
  },
  languageData: { commentTokens: { block: { open: "{", close: "}" } } },
});
