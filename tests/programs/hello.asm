; The smallest program of the corpus: one line through 09h.
org 100h
  mov dx, text
  mov ah, 09h
  int 21h
  mov ax, 4C00h
  int 21h
text: db "Hello, world!", 0Dh, 0Ah, "$"
