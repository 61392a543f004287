; Creates ROUNDTRP.TXT, writes a line, reopens it, reads it back with a
; seek past the first word, writes what it read, deletes the file and shows
; that it is gone (error 2 as "2").
org 100h
  mov ah, 3Ch
  xor cx, cx
  mov dx, name
  int 21h
  jc bad
  mov bx, ax
  mov ah, 40h
  mov cx, length
  mov dx, line
  int 21h
  mov ah, 3Eh
  int 21h
  mov ax, 3D00h
  mov dx, name
  int 21h
  jc bad
  mov bx, ax
  mov ax, 4200h
  xor cx, cx
  mov dx, 6
  int 21h
  mov ah, 3Fh
  mov cx, 64
  mov dx, buffer
  int 21h
  jc bad
  push ax
  mov ah, 3Eh
  int 21h
  pop cx
  mov ah, 40h
  mov bx, 1
  mov dx, buffer
  int 21h
  mov ah, 41h
  mov dx, name
  int 21h
  jc bad
  mov ax, 3D00h
  mov dx, name
  int 21h
  jnc bad
  add al, '0'
  mov dl, al
  mov ah, 02h
  int 21h
  mov ax, 4C00h
  int 21h
bad:
  mov ax, 4C01h
  int 21h
name: db "ROUNDTRP.TXT", 0
line: db "first second third", 0Dh, 0Ah
length equ $ - line
buffer: times 64 db 0
