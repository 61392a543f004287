; Writes every byte value from 00h to FFh with 02h except 1Ah, then the
; same 256 bytes with one write to handle 1.
org 100h
  xor bx, bx
each:
  cmp bl, 1Ah           ; some DOS versions end a character write there
  je skip
  mov dl, bl
  mov ah, 02h
  int 21h
skip:
  inc bl
  jnz each
  xor di, di
fill:
  mov ax, di
  mov [table + di], al
  inc di
  cmp di, 256
  jb fill
  mov ah, 40h
  mov bx, 1
  mov cx, 256
  mov dx, table
  int 21h
  mov ax, 4C00h
  int 21h
table: times 256 db 0
