" Vim syntax file for Q7 sources (.q7).
" Install: copy syntax/ and ftdetect/ into ~/.vim (or a package under
" ~/.vim/pack/q7/start/q7/).
if exists("b:current_syntax")
  finish
endif

" Keywords are either all upper or all lower case (the $U directive picks
" which); both spellings are known here.
syn case match
syn keyword q7Keyword ASM CASE CONST CONTINUE CYCLE DO ELSE ELSIF ELSIFN END EXIT FI FOR IF IFN IN INLINE LEAVE LIBRARY LOOP MODULE NEW NEXT OF RECUR REPEAT RET SUB THEN TYPE UNTIL USE VAR VECT WEND WHILE
syn keyword q7Keyword asm case const continue cycle do else elsif elsifn end exit fi for if ifn in inline leave library loop module new next of recur repeat ret sub then type until use var vect wend while

" {$ ... } holds directives; any other { ... } is a comment. A "}" opens a
" comment too, and the first "}" after it ends either.
syn region q7Directive start=/[{}]\$/ end=/}/
syn region q7Comment start=/[{}]\(\$\)\@!/ end=/}/ contains=q7Todo
syn keyword q7Todo contained TODO FIXME XXX

" 'text' on one line; two quotes stand for one.
syn region q7String start=/'/ skip=/''/ end=/'/ end=/$/ oneline contains=q7Quote
syn match q7Quote /''/ contained

" Decimal, or a prefix after 0: h and x hexadecimal, d and e decimal,
" o octal, b binary.
syn match q7Number /\<\(0[hx][0-9A-Fa-f]\+\|0[de][0-9]\+\|0o[0-7]\+\|0b[01]\+\|[0-9]\+\)\>/

syn match q7Operator /[-!"#$%&*+.\/:<=>?@\\^`|~]\+/
syn match q7Delimiter /[;,()[\]]/

hi def link q7Keyword Keyword
hi def link q7Directive PreProc
hi def link q7Comment Comment
hi def link q7Todo Todo
hi def link q7String String
hi def link q7Quote SpecialChar
hi def link q7Number Number
hi def link q7Operator Operator
hi def link q7Delimiter Delimiter

let b:current_syntax = "q7"
