" Q7 sources end in .q7.
autocmd BufRead,BufNewFile *.q7,*.Q7 setfiletype q7
